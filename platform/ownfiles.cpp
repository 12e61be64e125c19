#include "platform/ownfiles.h"

#include <sys/stat.h>

#include <array>

#include "platform/programfolder.h"
#include "text/text.h"

namespace {

std::string theProgramsOwn(std::string_view what) { return "the program's own " + std::string(what); }

// Data files and scripts: never replaced by anything fetched.
constexpr std::array<const char*, 8> kOwnDataFiles = {"Pylorn.ini",    "Pylorn.ver",   "history.txt",
                                                      "ports.txt",     "debugexe.txt", "WebUpdate.sh",
                                                      "WebUpdate.bat", kJournalFile};
// Folders the program reads: help topics, and the port links of the simulator and tests.
constexpr std::array<const char*, 2> kOwnFolders = {"help", "ports"};
// The executables, replaced only by a program update.
constexpr std::array<const char*, 2> kExecutables = {"Pylorn", "pylorn-cli"};

bool isBackup(std::string_view name) {
  return name.size() > 7 && sameIgnoringCase(name.substr(0, 7), "Backup-") &&
         (endsWithIgnoringCase(name, ".bin") || endsWithIgnoringCase(name, ".txt"));
}

// Links are followed: a name that leads to an own file counts as that file.
struct stat statusOf(const std::string& path, bool& exists) {
  struct stat info {};
  exists = ::stat(path.c_str(), &info) == 0;
  return info;
}

// True when `name` in `folder` already leads to the same file as `own` there (a link, or a
// file system that folds names in its own way).
bool sameFile(const std::string& folder, std::string_view name, const std::string& own) {
  bool nameExists = false;
  bool ownExists = false;
  const struct stat a = statusOf(folder + "/" + std::string(name), nameExists);
  const struct stat b = statusOf(folder + "/" + own, ownExists);
  return nameExists && ownExists && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool matches(const std::string& folder, std::string_view name, const std::string& own) {
  return sameIgnoringCase(name, own) || sameFile(folder, name, own);
}

}  // namespace

std::string ownFileReplacedBy(const std::string& folder, std::string_view name, OwnFileUse use) {
  for (const char* own : kOwnDataFiles) {
    if (matches(folder, name, own)) return theProgramsOwn(own);
  }
  for (const char* own : kOwnFolders) {
    if (matches(folder, name, own)) return theProgramsOwn(std::string(own) + " folder");
  }
  if (isBackup(name)) return theProgramsOwn("backup " + std::string(name));
  if (use == OwnFileUse::Download) {
    for (const std::string& own :
         {std::string(kExecutables[0]), std::string(kExecutables[1]), executableName()}) {
      if (!own.empty() && matches(folder, name, own)) return theProgramsOwn(own);
    }
  }
  // Whatever the name, a folder is never replaced by a file (an update script would wait for
  // it to go for ever).
  bool exists = false;
  const struct stat info = statusOf(folder + "/" + std::string(name), exists);
  if (exists && S_ISDIR(info.st_mode)) return "the folder " + std::string(name);
  return {};
}

std::string ownFileRefusal(const std::string& replaced) { return "it would replace " + replaced; }
