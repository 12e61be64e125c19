/*
 * Finds, lists and deletes firmware files in a folder and reads their text descriptions.
 * firmwareFilesOf is the one directory scan that every lister and lookup here builds on, filtering
 * by name and file type. The listers map its entries to paths or names, and listFirmwareFiles
 * sorts them. removeLocalFirmware deletes each match from localFirmwareFiles together with the
 * ".txt" beside it.
 */
#include "firmwarefolder/firmwarefolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

bool endsInBin(const std::string& name) { return endsWithIgnoringCase(name, ".bin"); }

// The firmware files of `folder` as the system lists them: ordinary files whose names end in
// ".bin" in any letter case; a leading dot hides a file, as the firmware page sees it too.
std::vector<fs::directory_entry> firmwareFilesOf(const std::string& folder) {
  std::vector<fs::directory_entry> files;
  std::error_code error;
  // The error_code overloads keep failures from throwing: an unreadable folder yields an empty
  // list.
  fs::directory_iterator it(folder, error);
  if (error) return files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    // An error while advancing ends the scan, keeping the files found so far.
    if (error) break;
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    // Emptiness is checked before name[0] is read; a file whose type cannot be read counts as not
    // regular and is skipped.
    if (name.empty() || name[0] == '.' || !endsInBin(name) || !it->is_regular_file(typeError)) continue;
    files.push_back(*it);
  }
  return files;
}

// Drops the last four characters; callers pass only names that passed endsInBin.
std::string withoutExtension(const std::string& name) { return name.substr(0, name.size() - 4); }

}  // namespace

std::vector<std::string> firmwareFilePaths(const std::string& folder) {
  std::vector<std::string> paths;
  for (const fs::directory_entry& file : firmwareFilesOf(folder)) paths.push_back(file.path().string());
  return paths;
}

std::vector<std::string> firmwareFileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& file : firmwareFilesOf(folder))
    names.push_back(file.path().filename().string());
  return names;
}

std::vector<std::string> listFirmwareFiles(const std::string& folder) {
  std::vector<std::string> names = firmwareFileNames(folder);
  // std::string compares bytes as unsigned character codes, so capitals come before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

int findFirmwareFile(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    // The first match wins when names differ only in case.
    if (sameIgnoringCase(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

std::string companionFileName(const std::string& firmwarePath) {
  // Replaces the last four characters whatever they are, so "hc.dat" also gives "hc.txt"; a name
  // shorter than four characters just gets ".txt" appended.
  if (firmwarePath.size() < 4) return firmwarePath + ".txt";
  return firmwarePath.substr(0, firmwarePath.size() - 4) + ".txt";
}

std::string descriptionFileText(const std::string& path) {
  // Binary mode keeps CR bytes intact for the line splitting below.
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
    // A CR directly followed by LF is one line end; "a\rb\n" gives "a\r\nb\r\n", and a last line
    // without an end still gets CR LF.
    if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> localFirmwareFiles(const std::string& folder, const std::string& name) {
  std::vector<std::string> paths;
  const std::string wanted = name + ".bin";
  for (const fs::directory_entry& file : firmwareFilesOf(folder)) {
    if (sameIgnoringCase(file.path().filename().string(), wanted)) paths.push_back(file.path().string());
  }
  return paths;
}

bool removeLocalFirmware(const std::string& folder, const std::string& name) {
  const std::vector<std::string> paths = localFirmwareFiles(folder, name);
  for (const std::string& path : paths) {
    std::error_code ignored;
    // Removal errors are ignored; a file that could not be deleted still counts as found.
    fs::remove(path, ignored);
    const std::string description = withoutExtension(path) + ".txt";
    if (FileExists(description)) fs::remove(description, ignored);
  }
  // The description a download wrote under the catalogue's spelling of the name.
  if (!paths.empty() && FileExists(folder + "/" + name + ".txt")) {
    std::error_code ignored;
    fs::remove(folder + "/" + name + ".txt", ignored);
  }
  // True whenever a match was found, whether or not the deletions succeeded.
  return !paths.empty();
}
