#include "platform/serialdevices.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The pseudo-terminal number of `device` (/dev/pts/N), or -1 for any other device.
int ptyIndex(const std::string& device, const struct stat& target) {
  const unsigned ptyMajorFirst = 136, ptyMajorLast = 143;
  if (major(target.st_rdev) < ptyMajorFirst || major(target.st_rdev) > ptyMajorLast) return -1;
  const size_t slash = device.rfind('/');
  const std::string number = device.substr(slash == std::string::npos ? 0 : slash + 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(number);
}

// True when `process` holds the master side of pseudo-terminal `index`: it is the far end of
// the line (a simulator, a terminal emulator), not a program that competes for our replies.
bool holdsPtyMaster(const fs::path& process, int index) {
  std::error_code unreadable;
  const std::string wanted = "tty-index:\t" + std::to_string(index);
  for (const fs::directory_entry& info : fs::directory_iterator(process / "fdinfo", unreadable)) {
    std::ifstream lines(info.path());
    for (std::string line; std::getline(lines, line);)
      if (line == wanted) return true;
  }
  return false;
}

}  // namespace

std::vector<DeviceHolder> processesUsing(const std::string& device) {
  std::vector<DeviceHolder> holders;
  struct stat target {};
  if (::stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return holders;
  const int self = static_cast<int>(::getpid());
  std::error_code error;
  const int pty = ptyIndex(fs::canonical(device, error).string(), target);
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pidText = process.path().filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(pidText);
    if (pid == self || (pty >= 0 && holdsPtyMaster(process.path(), pty))) continue;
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
