/*
 * Makes temporary folders named pylorn-<tag>-<pid>-<n>, one per object, and deletes them with
 * their contents on destruction. It also has helpers that read a whole file in binary mode.
 */
#include "support/scratchfolder.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

int nextFolderNumber() {
  static int next = 0;
  // Counts from 0 within the process, so the first default folder of process 1234 is
  // pylorn-test-1234-0.
  return next++;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag)
    : m_folder(std::filesystem::temp_directory_path() / ("pylorn-" + tag + "-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(nextFolderNumber()))) {
  // Clears anything left behind by an earlier process that had the same pid.
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload makes a failed removal report into ignored instead of throwing from
  // the destructor.
  std::filesystem::remove_all(m_folder, ignored);
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
  // An unreadable file leaves the stream failed, so the iterators are equal at once and the result
  // is empty.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
