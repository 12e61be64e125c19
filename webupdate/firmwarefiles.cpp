#include "webupdate/firmwarefiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "platform/filetimes.h"
#include "settings/numbers.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace {

bool endsInBin(const std::string& name) {
  return name.size() >= 4 && upperCase(name.substr(name.size() - 4)) == ".BIN";
}

// The firmware files of `folder` as the system lists them: ordinary files whose names end in
// ".bin" in any letter case; a leading dot hides a file, as the firmware page sees it too.
std::vector<fs::directory_entry> firmwareFilesOf(const std::string& folder) {
  std::vector<fs::directory_entry> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.empty() || name[0] == '.' || !endsInBin(name) || !it->is_regular_file(typeError)) continue;
    files.push_back(*it);
  }
  return files;
}

std::string withoutExtension(const std::string& name) { return name.substr(0, name.size() - 4); }

}  // namespace

void ScanLocalFiles(std::vector<WebFileEntry>& entries, const std::string& folder) {
  for (const fs::directory_entry& file : firmwareFilesOf(folder)) {
    const std::string base = withoutExtension(file.path().filename().string());
    const std::string wanted = upperCase(base);
    bool matched = false;
    for (WebFileEntry& entry : entries) {
      if (upperCase(entry.Name) == wanted) {
        entry.Local = true;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    WebFileEntry entry;
    entry.Name = base;
    entry.Date = localModifiedDate(file.path().string());
    std::error_code error;
    const auto size = file.file_size(error);
    entry.Size = error ? 0 : static_cast<int32_t>(size);
    entry.Local = true;
    entries.push_back(std::move(entry));
  }
  // Entries offered online keep the catalogue's description.
  for (WebFileEntry& entry : entries) {
    if (entry.Local && !entry.Online)
      entry.Description += descriptionFileText(folder + "/" + entry.Name + ".txt");
  }
}

void SortFileEntries(std::vector<WebFileEntry>& entries) {
  // 1-based positions as the sort was written; std::string compares unsigned character codes.
  const int count = static_cast<int>(entries.size());
  auto name = [&entries](int position) -> const std::string& { return entries[position - 1].Name; };
  for (int gap = count / 2; gap >= 1; gap /= 2) {
    for (int i = gap + 1; i <= count; ++i) {
      for (int j = i - gap; j >= 1 && name(j) > name(j + gap); j -= gap)
        std::swap(entries[j - 1], entries[j + gap - 1]);
    }
  }
}

bool Touch(const std::string& path, const std::string& date) {
  // "yyyy-mm-dd": three numbers read by the program's one rule, each after its separator.
  const size_t first = date.find('-');
  const size_t second = first == std::string::npos ? std::string::npos : date.find('-', first + 1);
  if (second == std::string::npos) return false;
  const int64_t year = LeadingNumber(std::string_view(date).substr(0, first));
  const int64_t month = LeadingNumber(std::string_view(date).substr(first + 1, second - first - 1));
  const int64_t day = LeadingNumber(std::string_view(date).substr(second + 1));
  if (year < 1 || year > 9999) return false;
  return setModifiedToLocalMidnight(path, static_cast<int>(year), static_cast<int>(month),
                                    static_cast<int>(day));
}

std::vector<std::string> firmwareFileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& file : firmwareFilesOf(folder)) names.push_back(file.path().filename().string());
  return names;
}

std::string descriptionFileText(const std::string& path) {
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
    if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> localFirmwareFiles(const std::string& folder, const std::string& name) {
  std::vector<std::string> paths;
  const std::string wanted = upperCase(name + ".bin");
  for (const fs::directory_entry& file : firmwareFilesOf(folder)) {
    if (upperCase(file.path().filename().string()) == wanted) paths.push_back(file.path().string());
  }
  return paths;
}

bool removeLocalFirmware(const std::string& folder, const std::string& name) {
  const std::vector<std::string> paths = localFirmwareFiles(folder, name);
  for (const std::string& path : paths) {
    std::error_code ignored;
    fs::remove(path, ignored);
    const std::string description = withoutExtension(path) + ".txt";
    if (FileExists(description)) fs::remove(description, ignored);
  }
  // The description a download wrote under the catalogue's spelling of the name.
  if (!paths.empty() && FileExists(folder + "/" + name + ".txt")) {
    std::error_code ignored;
    fs::remove(folder + "/" + name + ".txt", ignored);
  }
  return !paths.empty();
}
