#include "platform/portmap.h"

#include <filesystem>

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
  if (!folder.empty() && std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
    return link.string();
  }
  for (const DeviceRange& range : kDeviceRanges) {
    if (number >= range.firstCom && number <= range.lastCom) {
      return range.devicePrefix + std::to_string(number - range.firstCom);
    }
  }
  return {};
}

std::string devicePathFor(const std::string& name) { return devicePathFor(name, programFolder()); }
