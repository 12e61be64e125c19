#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratchfolder.h"

// Fixture files of the settings tests and a scratch folder per test.
namespace fixtures {

inline std::string path(const std::string& relative) {
  return std::string(PYLORN_TEST_DATA_DIR) + "/fixtures/" + relative;
}

inline std::string read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

inline bool exists(const std::string& file) { return ::access(file.c_str(), F_OK) == 0; }

// A test with a fresh, empty folder of its own, removed with everything in it afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return m_scratch.path(name); }

  ::ScratchFolder m_scratch{"settings"};
  std::string m_folder = m_scratch.folder().string();
};

}  // namespace fixtures
