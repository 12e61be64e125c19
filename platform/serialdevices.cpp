#include "platform/serialdevices.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::vector<DeviceHolder> processesUsing(const std::string& device) {
  std::vector<DeviceHolder> holders;
  struct stat target {};
  if (::stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return holders;
  const int self = static_cast<int>(::getpid());
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pidText = process.path().filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(pidText);
    if (pid == self) continue;
    std::error_code unreadable;
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
      struct stat opened {};
      if (::stat(fd.path().c_str(), &opened) != 0 || !S_ISCHR(opened.st_mode) ||
          opened.st_rdev != target.st_rdev)
        continue;
      std::string name;
      std::getline(std::ifstream(process.path() / "comm"), name);
      holders.push_back({pid, name});
      break;
    }
  }
  return holders;
}

std::string deviceGroup(const std::string& device) {
  struct stat info {};
  if (::stat(device.c_str(), &info) != 0) return {};
  const group* owner = ::getgrgid(info.st_gid);
  return owner ? owner->gr_name : std::string();
}

bool userInGroup(const std::string& group) {
  const ::group* entry = ::getgrnam(group.c_str());
  if (!entry) return false;
  if (::getegid() == entry->gr_gid) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0 && ::getgroups(count, groups.data()) == count) {
    for (gid_t id : groups)
      if (id == entry->gr_gid) return true;
  }
  return false;
}

DeviceKind deviceKind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DeviceKind::Missing;
  if (!S_ISCHR(info.st_mode)) return DeviceKind::NotATerminal;
  // The kernel lists its terminals; asking it avoids opening (and so toggling) the line.
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (!error && fs::exists("/sys/class/tty" / real.filename(), error)) return DeviceKind::Terminal;
  // Opening without O_NONBLOCK could wait for a modem's carrier; without O_NOCTTY it could
  // become our controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DeviceKind::Terminal;  // busy or forbidden: still a device the map may name
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal ? DeviceKind::Terminal : DeviceKind::NotATerminal;
}
