#include "pages/firmwarelist.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace {

bool endsInBin(const std::string& name) {
  return name.size() >= 4 && upperCase(name.substr(name.size() - 4)) == ".BIN";
}

}  // namespace

std::vector<std::string> listFirmwareFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return names;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    // A leading dot hides a file here, as the hidden attribute does elsewhere.
    if (name.empty() || name[0] == '.' || !endsInBin(name)) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    names.push_back(name);
  }
  // std::string compares bytes as unsigned character codes.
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

std::string readDescriptionLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) end = content.size();
    lines.append(content, start, end - start);
    lines += "\r\n";
    if (end < content.size() && content[end] == '\r' && end + 1 < content.size() &&
        content[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

std::string firmwareDescription(LoadFirmwareResult code, const std::string& firmwarePath) {
  std::string description = firmwareLoadMessage(code);
  if (!description.empty()) description += "\r\n\r\n";
  const std::string companion = companionFileName(firmwarePath);
  if (FileExists(companion)) description += readDescriptionLines(companion);
  return description;
}
