#include "platform/qt/serialportlist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/boarduart.h"
#include "platform/folderentries.h"
#include "platform/portmap.h"
#include "platform/programfolder.h"

namespace {

std::string canonicalDevice(const std::string& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? std::string() : real.string();
}

bool isTerminal(const std::string& device) {
  const std::string name = std::filesystem::path(device).filename().string();
  std::error_code error;
  // The kernel lists its serial devices here; asking it avoids opening (and so toggling) a line.
  if (std::filesystem::exists("/sys/class/tty/" + name, error)) return true;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

const QSerialPortInfo* infoFor(const QList<QSerialPortInfo>& ports, const std::string& device) {
  for (const QSerialPortInfo& info : ports) {
    if (info.systemLocation().toStdString() == device) return &info;
  }
  return nullptr;
}

bool portExists(const std::string& name, const std::string& folder, const QList<QSerialPortInfo>& ports,
                std::string* device) {
  const std::string path = devicePathFor(name, folder);
  if (path.empty()) return false;
  const std::string real = canonicalDevice(path);
  struct stat status {};
  if (real.empty() || ::stat(real.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  if (!isTerminal(real)) return false;
  // Every PC lists four built-in ports whether or not a UART sits behind them.
  if (real.rfind("/dev/ttyS", 0) == 0 && infoFor(ports, real) == nullptr) return false;
  if (device) *device = real;
  return true;
}

}  // namespace

bool CommPortExists(const std::string& name, const std::string& folder) {
  return portExists(name, folder, QSerialPortInfo::availablePorts(), nullptr);
}

bool CommPortExists(const std::string& name) { return CommPortExists(name, programFolder()); }

namespace {

// A name for `device` that stays the same when it is plugged in again: its /dev/serial/by-id
// link (or by-path, or /dev/serial0-1 on small boards), else the device itself.
std::string stableKey(const std::string& device) {
  for (const char* folder : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
    for (const std::filesystem::path& link : folderEntries(folder)) {
      if (canonicalDevice(link.string()) == device) return link.string();
    }
  }
  for (const char* alias : {"/dev/serial0", "/dev/serial1"}) {
    if (canonicalDevice(alias) == device) return alias;
  }
  return device;
}

// "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)"
void describe(SerialPortEntry& entry, const QSerialPortInfo* info) {
  entry.text = entry.name + "  " + entry.device;
  // A board's header UART says which pins it is on; the system names it only "ttyAMA0".
  entry.description = boardUartDescription(entry.device);
  if (!entry.description.empty()) {
    entry.text += "  " + entry.description;
    return;
  }
  if (!info) return;
  entry.description = info->description().toStdString();
  const std::string maker = info->manufacturer().toStdString();
  if (!entry.description.empty()) entry.text += "  " + entry.description;
  if (!maker.empty()) entry.text += (entry.description.empty() ? "  (" : " (") + maker + ")";
}

}  // namespace

std::vector<SerialPortEntry> listSerialPorts(const std::string& folder) {
  const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  std::vector<SerialPortEntry> entries;
  std::vector<std::string> covered;
  for (int number = 1; number <= kHighestComPort; ++number) {
    SerialPortEntry entry;
    entry.name = "COM" + std::to_string(number);
    if (!portExists(entry.name, folder, ports, &entry.device)) continue;
    describe(entry, infoFor(ports, entry.device));
    covered.push_back(entry.device);
    entries.push_back(entry);
  }
  // Every other serial device present gets a name of its own after COM16; one of the fixed map
  // keeps its name even where a link lends that name to another device. Nothing is written here:
  // a name is remembered once the port is used (resolveComName).
  std::map<int, std::string> assigned = assignedPorts(folder);
  std::vector<std::pair<int, SerialPortEntry>> beyond;
  for (const QSerialPortInfo& info : ports) {
    const std::string device = canonicalDevice(info.systemLocation().toStdString());
    if (device.empty() || isMappedDevice(device) ||
        std::find(covered.begin(), covered.end(), device) != covered.end())
      continue;
    const int number = listedComNumber(assigned, stableKey(device));
    if (number <= 0) continue;
    SerialPortEntry entry;
    entry.name = "COM" + std::to_string(number);
    entry.device = device;
    describe(entry, &info);
    beyond.emplace_back(number, entry);
  }
  std::sort(beyond.begin(), beyond.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, entry] : beyond) entries.push_back(entry);
  return entries;
}

std::vector<SerialPortEntry> listSerialPorts() { return listSerialPorts(programFolder()); }

std::string resolveComName(const std::string& name, const std::string& folder) {
  const std::string path = devicePathFor(name, folder);
  if (!path.empty() || comPortNumber(name) <= kHighestComPort) return path;
  // A name the list gave a device beyond the map: remembered now that it is used.
  for (const SerialPortEntry& entry : listSerialPorts(folder)) {
    if (entry.name != name) continue;
    static_cast<void>(rememberComNumber(folder, comPortNumber(name), stableKey(entry.device)));
    return entry.device;
  }
  return {};
}
