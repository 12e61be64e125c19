/*
 * Maps COM names to serial device paths, and keeps the numbers from 17 up that stable device keys
 * get in the folder's ports file. devicePathFor tries a device path as given, then a ports/COMn
 * link, then the fixed ranges, then the file. listedComNumber numbers a new device in memory only.
 * assignComNumber and rememberComNumber write the file, each under a FolderLock held across
 * reading, choosing and rewriting.
 */
#include "platform/portmap.h"

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/programfolder.h"

namespace {

struct DeviceRange {
  int firstCom;
  int lastCom;
  const char* devicePrefix;
};

// Built-in serial ports, USB adapters, and USB modem-class devices, in that order.
constexpr DeviceRange kDeviceRanges[] = {
    {1, 4, "/dev/ttyS"},
    {5, 12, "/dev/ttyUSB"},
    {13, 16, "/dev/ttyACM"},
};

}  // namespace

int comPortNumber(const std::string& name) {
  // Four to eight characters leave one to five digits, so the number stays at or below 99999 and
  // the int cannot overflow; "COM0" gives 0 like a bad name.
  if (name.size() < 4 || name.size() > 8 || name.compare(0, 3, "COM") != 0) return 0;
  int number = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

std::string devicePathFor(const std::string& name, const std::string& folder) {
  if (!name.empty() && name[0] == '/') return name;
  const int number = comPortNumber(name);
  if (number <= 0) return {};
  std::error_code error;
  const std::filesystem::path link =
      std::filesystem::path(folder) / "ports" / ("COM" + std::to_string(number));
  // symlink_status looks at the link itself, so a link whose target is missing still wins; an
  // error reads as no link.
  if (!folder.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
    return link.string();
  }
  for (const DeviceRange& range : kDeviceRanges) {
    if (number >= range.firstCom && number <= range.lastCom) {
      // COM7 lies in 5..12, so it becomes /dev/ttyUSB2.
      return range.devicePrefix + std::to_string(number - range.firstCom);
    }
  }
  const std::map<int, std::string> assigned = assignedPorts(folder);
  const auto found = assigned.find(number);
  return found == assigned.end() ? std::string() : found->second;
}

std::map<int, std::string> assignedPorts(const std::string& folder) {
  std::map<int, std::string> assigned;
  std::ifstream file(folder + "/" + kAssignedPortsFile, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const int number = comPortNumber(line.substr(0, equals));
    const std::string key = line.substr(equals + 1);
    // Skips lines with no COM name, a number of 16 or below, or a key that is not an absolute
    // path; a later line for a number overwrites an earlier one.
    if (number > kHighestComPort && !key.empty() && key[0] == '/') assigned[number] = key;
  }
  return assigned;
}

int listedComNumber(std::map<int, std::string>& assigned, const std::string& deviceKey) {
  for (const auto& [number, key] : assigned)
    if (key == deviceKey) return number;
  // With 17 and 18 taken, a new key gets 19.
  int number = kHighestComPort + 1;
  while (assigned.count(number)) ++number;
  assigned[number] = deviceKey;
  return number;
}

namespace {

// rememberComNumber under a lock the caller holds.
bool rememberLocked(const std::string& folder, int number, const std::string& deviceKey) {
  std::map<int, std::string> assigned = assignedPorts(folder);
  const auto held = assigned.find(number);
  // Another program may have given the number to another device since this one listed it;
  // that device keeps its name.
  if (held != assigned.end()) return held->second == deviceKey;
  assigned[number] = deviceKey;
  // Rewrites the whole file from the sorted map, so lines that assignedPorts skipped are dropped.
  std::string text;
  for (const auto& [n, key] : assigned) text += "COM" + std::to_string(n) + "=" + key + "\n";
  return writeFileAtomically(folder + "/" + kAssignedPortsFile, text).ok();
}

}  // namespace

bool rememberComNumber(const std::string& folder, int number, const std::string& deviceKey) {
  // A second program adding its port meanwhile must find this one's, and keep it.
  const FolderLock lock(folder);
  return rememberLocked(folder, number, deviceKey);
}

int assignComNumber(const std::string& folder, const std::string& deviceKey) {
  const FolderLock lock(folder);
  // One lock covers both the choice and the write, so two programs cannot give one free number to
  // different devices.
  std::map<int, std::string> assigned = assignedPorts(folder);
  const int number = listedComNumber(assigned, deviceKey);
  return rememberLocked(folder, number, deviceKey) ? number : 0;
}

bool isMappedDevice(const std::string& device) {
  for (const DeviceRange& range : kDeviceRanges) {
    const std::string prefix = range.devicePrefix;
    if (device.rfind(prefix, 0) != 0) continue;
    const std::string number = device.substr(prefix.size());
    if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // The digit and length checks keep stoi from throwing; /dev/ttyUSB7 is mapped and /dev/ttyUSB8
    // is not.
    if (std::stoi(number) <= range.lastCom - range.firstCom) return true;
  }
  return false;
}

// programFolder() may create the fallback folder.
std::string devicePathFor(const std::string& name) { return devicePathFor(name, programFolder()); }
