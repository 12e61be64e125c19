/*
 * Checks how the program finds its own executable and picks the folder for its files. The
 * executable's folder is used when it can be written. Otherwise it falls back to a per-user data
 * folder under XDG_DATA_HOME or the home folder, which is created on first use.
 */
#include "platform/programfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratchfolder.h"

namespace {

// True only when stat succeeds and the path is a directory, so a missing path or a plain file both
// give false.
bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(ProgramFolder, ExecutableIsThisTestProgram) {
  EXPECT_EQ(executableName(), "test_platform");
  const std::string path = executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_platform");
}

TEST(ProgramFolder, WritableExecutableFolderIsTheProgramFolder) {
  const std::string path = executablePath();
  EXPECT_EQ(programFolder(), path.substr(0, path.rfind('/')));
  // A writable first folder wins outright, even though the data and home arguments both point at
  // nothing.
  EXPECT_EQ(chooseProgramFolder("/tmp", "/nonexistent", "/nonexistent"), "/tmp");
}

TEST(ProgramFolder, UnwritableExecutableFolderFallsBackToUserDataFolder) {
  const ScratchFolder home("home");
  const std::string base = home.folder().string();

  struct Case {
    std::string name;
    std::string xdg;  // "-" for unset
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"XDG_DATA_HOME set", base + "/data", base + "/data/Pylorn"},
      {"XDG_DATA_HOME with trailing slash", base + "/data2/", base + "/data2/Pylorn"},
      {"XDG_DATA_HOME unset", "-", base + "/.local/share/Pylorn"},
      {"XDG_DATA_HOME empty", "", base + "/.local/share/Pylorn"},
      {"XDG_DATA_HOME relative", "rel", base + "/.local/share/Pylorn"},
  };
  for (const Case& row : cases) {
    // "-" in the table means the variable is unset and is passed as nullptr. An empty value is
    // passed as it is. Empty, unset and relative values all fall back to the home folder plus
    // .local/share.
    const char* xdg = row.xdg == "-" ? nullptr : row.xdg.c_str();
    // A folder that does not exist cannot be written.
    EXPECT_EQ(chooseProgramFolder("/nonexistent/bin", xdg, base.c_str()), row.expected) << row.name;
    EXPECT_TRUE(isFolder(row.expected)) << row.name << ": created on first use";
  }
}

}  // namespace
