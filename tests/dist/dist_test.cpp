// The files an installation adds to the desktop are valid where the desktop reads them: the
// desktop entry, the AppStream description and the manual pages, checked by the tools the
// distributions use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const std::string kDist = std::string(PYLORN_SOURCE_DIR) + "/dist";

// Runs `command`; its exit code, and what it printed on both outputs.
int run(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Dist, DesktopEntryIsValid) {
  std::string output;
  EXPECT_EQ(run("desktop-file-validate " + kDist + "/org.pylorn.Pylorn.desktop", output), 0) << output;
  EXPECT_EQ(output, "") << "no hints either";
}

TEST(Dist, AppStreamDescriptionIsValid) {
  std::string output;
  EXPECT_EQ(run("appstreamcli validate --no-net " + kDist + "/org.pylorn.Pylorn.metainfo.xml", output), 0)
      << output;
}

TEST(Dist, ManualPagesRenderWithoutWarnings) {
  for (const char* page : {"Pylorn.1", "pylorn-cli.1"}) {
    std::string output;
    EXPECT_EQ(
        run("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + kDist + "/man/" + page + " >/dev/null", output),
        0)
        << page;
    EXPECT_EQ(output, "") << page << ": " << output;
  }
}

TEST(Dist, BashCompletionIsValidShell) {
  std::string output;
  EXPECT_EQ(run("bash -n " + kDist + "/bash-completion/pylorn-cli", output), 0) << output;
  EXPECT_EQ(
      run("bash -c 'source " + kDist + "/bash-completion/pylorn-cli && complete -p pylorn-cli'", output), 0)
      << output;
}

}  // namespace
