// Pylorn --help and --version: printed and ended before any window, even without a display.
#include "app/startoptions.h"

#include <gtest/gtest.h>

#include "support/childprocess.h"
#include "support/scratchfolder.h"

namespace {

// startActionFor decides from the argument list alone, so each row is checked without starting the
// program; Qt's own options never hide a help flag, and anything after "--" is taken as a file
// name.
TEST(StartOptions, HelpAndVersionDecideBeforeAnyWindow) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    StartAction action;
  };
  const std::vector<Row> rows = {
      {"nothing", {}, StartAction::OpenWindow},
      {"Qt's own options", {"-platform", "offscreen"}, StartAction::OpenWindow},
      {"--help", {"--help"}, StartAction::PrintHelp},
      {"-h among others", {"-style", "fusion", "-h"}, StartAction::PrintHelp},
      {"--version", {"--version"}, StartAction::PrintVersion},
      {"-V", {"-V"}, StartAction::PrintVersion},
      {"a file named like an option, after --", {"--", "--help"}, StartAction::OpenWindow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(startActionFor(row.args), row.action);
  }
}

// The real program, without a display and without the offscreen platform: a window would fail.
TEST(StartOptions, TheProgramPrintsWithoutADisplay) {
  struct Row {
    const char* option;
    std::string starts;
  };
  for (const Row& row : {Row{"--help", "Usage: Pylorn [OPTIONS] [FILE.bin]\n"},
                         Row{"--version", "Pylorn 1.0"}, Row{"-V", "Pylorn 1.0"}}) {
    SCOPED_TRACE(row.option);
    ScratchFolder folder("pylorn-help");
    ChildProcess pylorn;
    // env -u starts the program with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, so a
    // window would fail; standard output and error go to files in the scratch folder.
    ASSERT_TRUE(pylorn.start({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                              "QT_QPA_PLATFORM", std::string(PYLORN_BIN_DIR) + "/Pylorn", row.option},
                             folder.path("out"), folder.path("err")));
    EXPECT_EQ(pylorn.wait(), 0) << readFileText(folder.path("err"));
    // rfind with position 0 is a prefix test: the output must begin with the row's text, and more
    // may follow it.
    EXPECT_EQ(readFileText(folder.path("out")).rfind(row.starts, 0), 0u) << readFileText(folder.path("out"));
  }
}

}  // namespace
