#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer's bytes as a file the program's readers can open by name, kept in memory.
class FuzzFile {
 public:
  FuzzFile(const uint8_t* data, size_t size) : m_fd(memfd_create("pylorn-fuzz", 0)) {
    for (size_t done = 0; m_fd >= 0 && done < size;) {
      const ssize_t n = ::write(m_fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ~FuzzFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

 private:
  int m_fd;
};

// A file name in memory to write to, thrown away afterwards.
inline std::string scratchFile() { return "/dev/shm/pylorn-fuzz-" + std::to_string(::getpid()); }
