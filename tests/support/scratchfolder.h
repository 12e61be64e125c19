#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty folder under the system's temporary folder, removed with everything in it when
// the object goes. Names are unique per process and object, so tests may run in parallel.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag = "test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& folder() const { return m_folder; }
  std::string path(const std::string& name) const { return (m_folder / name).string(); }

 private:
  std::filesystem::path m_folder;
};

// The whole content of a file; empty when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
std::string readFileText(const std::string& path);
