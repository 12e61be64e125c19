#include "platform/serialdevices.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/folderentries.h"

namespace fs = std::filesystem;

namespace {

// The near ends of pseudo-terminals, /dev/pts/N, have the character majors 136 to 143.
constexpr unsigned int kPtsFirstMajor = 136;

// The number of the pseudo-terminal whose near end is `device` (/dev/pts/N), or -1.
int pseudoTerminalNumber(const struct stat& device) {
  const unsigned int major = ::major(device.st_rdev);
  if (major < kPtsFirstMajor || major >= kPtsFirstMajor + 8) return -1;
  return static_cast<int>((major - kPtsFirstMajor) * 256 + ::minor(device.st_rdev));
}

// True when the open file `fd` of `process` is the far end of pseudo-terminal `number`.
bool holdsFarEnd(const fs::path& process, const fs::path& fd, int number) {
  std::ifstream info(process / "fdinfo" / fd.filename());
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("tty-index:", 0) == 0) return std::atoi(line.c_str() + 10) == number;
  }
  return false;
}

}  // namespace

std::vector<DeviceHolder> processesUsing(const std::string& device) {
  std::vector<DeviceHolder> holders;
  struct stat target {};
  if (::stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return holders;
  const int self = static_cast<int>(::getpid());
  const int pseudoTerminal = pseudoTerminalNumber(target);
  for (const fs::path& process : folderEntries("/proc")) {
    const std::string pidText = process.filename().string();
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(pidText);
    if (pid == self) continue;
    bool holds = false;
    bool farEnd = false;
    for (const fs::path& fd : folderEntries(process / "fd")) {
      struct stat opened {};
      if (::stat(fd.c_str(), &opened) != 0 || !S_ISCHR(opened.st_mode)) continue;
      if (opened.st_rdev == target.st_rdev) holds = true;
      // The process at a pseudo-terminal's far end is the line's other end (a simulated hand
      // control), not a program that took the port.
      if (pseudoTerminal >= 0 && holdsFarEnd(process, fd, pseudoTerminal)) farEnd = true;
    }
    if (!holds || farEnd) continue;
    std::string name;
    std::getline(std::ifstream(process / "comm"), name);
    holders.push_back({pid, name});
  }
  return holders;
}

std::vector<std::string> consoleDevices(const std::string& activeList) {
  std::vector<std::string> devices;
  std::ifstream list(activeList);
  std::string name;
  while (list >> name) {
    std::error_code error;
    const fs::path device = fs::path("/dev") / name;
    const fs::path real = fs::canonical(device, error);
    devices.push_back(error ? device.string() : real.string());
  }
  return devices;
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
