#include "platform/programfolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates `folder` and any missing parents; folders that already exist are fine.
void makeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    ::mkdir(part.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// The home folder from the environment, or from the user database when HOME is not set.
std::string homeFolder(const char* home) {
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return "/tmp";
}

}  // namespace

std::string executablePath() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(length));
  // A self-update replaces the executable while it runs; the kernel then marks the old one.
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}

std::string executableName() {
  const std::string path = executablePath();
  return path.substr(path.rfind('/') + 1);
}

std::string chooseProgramFolder(const std::string& executableFolder, const char* xdgDataHome,
                                const char* home) {
  if (!executableFolder.empty() && ::access(executableFolder.c_str(), W_OK) == 0) return executableFolder;
  // Relative values of XDG_DATA_HOME are invalid and ignored.
  const std::string dataHome = (xdgDataHome != nullptr && xdgDataHome[0] == '/')
                                   ? std::string(xdgDataHome)
                                   : homeFolder(home) + "/.local/share";
  std::string folder = dataHome + "/Pylorn";
  while (folder.size() > 1 && folder.find("//") != std::string::npos) folder.erase(folder.find("//"), 1);
  makeFolders(folder);
  return folder;
}

std::string installedDataFolder() {
  const std::string bin = folderOf(executablePath());
  const std::string data = folderOf(bin) + "/share/pylorn";
  struct stat info {};
  return ::stat(data.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? data : std::string();
}

std::string programFolder() {
  // An installed program's folder is no place for a user's files, even for root.
  const std::string executableFolder =
      installedDataFolder().empty() ? folderOf(executablePath()) : std::string();
  return chooseProgramFolder(executableFolder, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}
