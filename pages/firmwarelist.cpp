#include "pages/firmwarelist.h"

#include <algorithm>
#include "platform/files.h"
#include "settings/text.h"
#include "webupdate/firmwarefiles.h"

std::vector<std::string> listFirmwareFiles(const std::string& folder) {
  std::vector<std::string> names = firmwareFileNames(folder);
  // std::string compares bytes as unsigned character codes, so capitals come before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

int findFirmwareFile(const std::vector<std::string>& names, const std::string& name) {
  const std::string wanted = upperCase(name);
  for (size_t i = 0; i < names.size(); ++i) {
    if (upperCase(names[i]) == wanted) return static_cast<int>(i);
  }
  return -1;
}

std::string companionFileName(const std::string& firmwarePath) {
  if (firmwarePath.size() < 4) return firmwarePath + ".txt";
  return firmwarePath.substr(0, firmwarePath.size() - 4) + ".txt";
}

std::string firmwareLoadMessage(LoadFirmwareResult code) {
  switch (code) {
    case kFirmwareNotFound:
      return "Error: Firmware file not found!";
    case kFirmwareWrongSize:
      return "Error: Firmware file wrong size!";
    case kFirmwareInvalid:
      return "Error: Firmware file invalid!";
    case kFirmwareLoaded:
      break;
  }
  return {};
}

std::string firmwareDescription(LoadFirmwareResult code, const std::string& firmwarePath) {
  std::string description = firmwareLoadMessage(code);
  if (!description.empty()) description += "\r\n\r\n";
  const std::string companion = companionFileName(firmwarePath);
  if (FileExists(companion)) description += descriptionFileText(companion);
  return description;
}
