#pragma once

#include <sys/mount.h>

#include <string>

// A folder on a read-only disk: while it lives, the folder is bind-mounted read-only onto itself,
// so every write into it fails with EROFS. It needs the right to mount (root, here); where that is
// missing, mounted() is false and the folder stays as it was.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(std::string folder) : m_folder(std::move(folder)) {
    if (::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    m_bound = true;
    m_readOnly = ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    if (m_bound) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool mounted() const { return m_readOnly; }

 private:
  std::string m_folder;
  bool m_bound = false;
  bool m_readOnly = false;
};
