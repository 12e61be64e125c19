/*
 * Tests the scripts that finish a program update after the program has exited. Each script waits
 * until the old files can go, stops without changes if a "$" download is missing, renames the
 * downloads over the originals, starts the program and deletes itself. updateBatchText and
 * updateShellText only build text. WriteUpdateScript refuses unsafe or protected file names and
 * writes nothing when no file is marked. UpdateScriptRun runs a real shell script from
 * startDetached against a forked process standing in for the program.
 */
#include "webupdate/updatescript.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "webupdatefixture.h"

namespace {

using webtest::namesIn;
using webtest::readFile;
using webtest::writeFile;

// Two marked files around one that is current.
const std::vector<ProgramFileEntry> kFiles = {
    {"Pylorn.exe", "$Pylorn.exe", 100, "1.2.10", true},
    {"current.dll", "$current.dll", 100, "2020-01-01", false},
    {"Pylorn.chm", "$Pylorn.chm", 100, "2021-03-04", true},
};

// Each marked file is checked for its download and then erased. A file that survives erasing, as
// one still held open would, restarts from RETRY, so no rename happens until all are gone. The
// program path is given twice, the first taking START's title position. Unmarked current.dll never
// appears.
TEST(UpdateScript, BatchFileErasesUntilFreeThenRenamesAndStartsTheProgram) {
  const std::string q = "\"";
  const std::string d = "C:\\Program Files\\Pylorn\\";
  // clang-format off
  const std::string expected =
      "@ECHO OFF\r\n"
      ":RETRY\r\n"
      "IF NOT EXIST " + q + d + "$Pylorn.exe" + q + " GOTO DONE\r\n"
      "ERASE " + q + d + "Pylorn.exe" + q + "\r\n"
      "IF EXIST " + q + d + "Pylorn.exe" + q + " GOTO RETRY\r\n"
      "IF NOT EXIST " + q + d + "$Pylorn.chm" + q + " GOTO DONE\r\n"
      "ERASE " + q + d + "Pylorn.chm" + q + "\r\n"
      "IF EXIST " + q + d + "Pylorn.chm" + q + " GOTO RETRY\r\n"
      "RENAME " + q + d + "$Pylorn.exe" + q + " " + q + "Pylorn.exe" + q + "\r\n"
      "RENAME " + q + d + "$Pylorn.chm" + q + " " + q + "Pylorn.chm" + q + "\r\n"
      "CLS\r\n"
      "ECHO Upgrade Complete.\r\n"
      "ECHO If this window remains open when finished, it is safe to close.\r\n"
      "START " + q + d + "Pylorn.exe" + q + " " + q + d + "Pylorn.exe" + q + "\r\n"
      ":DONE\r\n"
      "ERASE " + q + d + "WebUpdate.bat" + q;
  // clang-format on
  EXPECT_EQ(updateBatchText("C:\\Program Files\\Pylorn", "Pylorn", kFiles), expected);
  // A folder given with its separator, as a drive's root is, gets no second one.
  EXPECT_EQ(updateBatchText("C:\\Program Files\\Pylorn\\", "Pylorn", kFiles), expected);
  // "%" would start a variable in a batch file.
  EXPECT_NE(updateBatchText("C:\\100%done", "Pylorn", kFiles).find("\"C:\\100%%done\\Pylorn.exe\""),
            std::string::npos);
}

// Every path sits in single quotes, with an embedded quote written as '\''. The script first waits
// while process 4321 exists, then checks the downloads once before the loop and again inside it,
// so a download that vanishes while it waits still ends the script without renaming.
TEST(UpdateScript, ShellScriptDoesTheSameStepsWithEveryPathQuoted) {
  const std::string d = "'/opt/it'\\''s here/";  // the folder /opt/it's here
  // clang-format off
  const std::string expected =
      "#!/bin/sh\n"
      "# Finishes the program update once the program has ended.\n"
      "finish() { rm -f " + d + "WebUpdate.sh'; exit 0; }\n"
      "while kill -0 4321 2>/dev/null; do sleep 1; done\n"
      "[ -e " + d + "$Pylorn.exe' ] || finish\n"
      "[ -e " + d + "$Pylorn.chm' ] || finish\n"
      "while :; do\n"
      "  [ -e " + d + "$Pylorn.exe' ] || finish\n"
      "  rm -f " + d + "Pylorn.exe'\n"
      "  if [ -e " + d + "Pylorn.exe' ]; then sleep 1; continue; fi\n"
      "  [ -e " + d + "$Pylorn.chm' ] || finish\n"
      "  rm -f " + d + "Pylorn.chm'\n"
      "  if [ -e " + d + "Pylorn.chm' ]; then sleep 1; continue; fi\n"
      "  break\n"
      "done\n"
      "mv -f " + d + "$Pylorn.exe' " + d + "Pylorn.exe'\n"
      "mv -f " + d + "$Pylorn.chm' " + d + "Pylorn.chm'\n"
      "echo 'Upgrade Complete.'\n"
      + d + "Pylorn' </dev/null &\n"
      "finish\n";
  // clang-format on
  EXPECT_EQ(updateShellText("/opt/it's here", "Pylorn", kFiles, 4321), expected);
  EXPECT_EQ(updateShellText("/opt/it's here/", "Pylorn", kFiles, 4321), expected);
}

TEST(UpdateScript, NamesThatAreNoPlainFileNamesNeverReachTheScript) {
  ScratchFolder folder;
  // Names that leave the folder or carry shell characters or a quote make WriteUpdateScript return
  // an empty path.
  for (const std::string& name : {std::string("../evil"), std::string("a;rm -rf ~"), std::string("x'y")}) {
    const std::vector<ProgramFileEntry> files = {{name, "$" + name, 1, "2020-01-01", true}};
    EXPECT_EQ(WriteUpdateScript(folder.folder().string(), "Pylorn", files, 1), "") << name;
  }
  // The program's own data files and folders are never moved over, however the catalogue names them.
  std::filesystem::create_directory(folder.path("ports"));
  // The date 2099 would otherwise make these files look newer. The directory is created so that
  // "ports" exists as a folder while it is refused.
  for (const std::string& name : {std::string("history.txt"), std::string("Ports.txt"), std::string("ports"),
                                  std::string("Pylorn.ini")}) {
    const std::vector<ProgramFileEntry> files = {{name, "$" + name, 1, "2099-01-01", true}};
    EXPECT_EQ(WriteUpdateScript(folder.folder().string(), "Pylorn", files, 1), "") << name;
  }
  std::filesystem::remove(folder.path("ports"));
  // Nothing marked: no script either.
  EXPECT_EQ(WriteUpdateScript(folder.folder().string(), "Pylorn", {kFiles[1]}, 1), "");
  // Empty after every case, so none of the refused calls left a script behind.
  EXPECT_EQ(namesIn(folder.folder().string()), std::vector<std::string>{});
}

// A real run of the script by /bin/sh in a temporary program folder, started as the program
// starts it. The "new program" is a small script that leaves a marker file.
class UpdateScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(folder.path("Pylorn"), "old program");
    writeFile(folder.path("$Pylorn"), "#!/bin/sh\necho started > '" + folder.path("marker") + "'\n");
    ASSERT_TRUE(makeExecutable(folder.path("$Pylorn")));
    writeFile(folder.path("lib.dat"), "old library");
    writeFile(folder.path("$lib.dat"), "new library");
  }

  // A stand-in for the running program: a process that ends after a moment.
  pid_t startStandIn() {
    // The child runs sleep for 0.3 s. If exec fails, _exit keeps it from going on through the
    // test's own code.
    const pid_t pid = fork();
    if (pid == 0) {
      execlp("sleep", "sleep", "0.3", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // Waits (bounded) until the script has deleted itself.
  bool waitForScriptToFinish() {
    // Up to 500 waits of 20 ms each, about 10 s, so a script that hangs fails the test instead of
    // stalling it.
    for (int i = 0; i < 500 && FileExists(folder.path("WebUpdate.sh")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !FileExists(folder.path("WebUpdate.sh"));
  }

  // The program is started in the background, so its marker may appear after the script has
  // already deleted itself.
  bool waitForMarker() {
    for (int i = 0; i < 500 && !FileExists(folder.path("marker")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return FileExists(folder.path("marker"));
  }

  const std::vector<ProgramFileEntry> files = {{"Pylorn", "$Pylorn", 1, "1.0.1", true},
                                               {"lib.dat", "$lib.dat", 1, "2021-01-01", true}};
  ScratchFolder folder;
};

TEST_F(UpdateScriptRun, ReplacesTheFilesOnceTheProgramHasEndedStartsItAndDeletesItself) {
  const pid_t program = startStandIn();
  const std::string script = WriteUpdateScript(folder.folder().string(), "Pylorn", files, program);
  ASSERT_EQ(script, folder.path("WebUpdate.sh"));
  ASSERT_TRUE(startDetached(scriptCommand(script), folder.folder().string()));

  // While the program runs, nothing is touched.
  EXPECT_EQ(readFile(folder.path("Pylorn")), "old program");
  // Reaping matters: an unreaped child still answers kill -0, and the script would keep waiting.
  waitpid(program, nullptr, 0);

  ASSERT_TRUE(waitForScriptToFinish());
  ASSERT_TRUE(waitForMarker());
  EXPECT_EQ(readFile(folder.path("marker")), "started\n");
  EXPECT_EQ(readFile(folder.path("Pylorn")), "#!/bin/sh\necho started > '" + folder.path("marker") + "'\n");
  EXPECT_EQ(readFile(folder.path("lib.dat")), "new library");
  EXPECT_EQ(namesIn(folder.folder().string()), (std::vector<std::string>{"Pylorn", "lib.dat", "marker"}));
}

TEST_F(UpdateScriptRun, AMissingDownloadStopsItBeforeAnythingIsReplaced) {
  ASSERT_EQ(::unlink(folder.path("$lib.dat").c_str()), 0);
  const pid_t ended = startStandIn();
  waitpid(ended, nullptr, 0);
  const std::string script = WriteUpdateScript(folder.folder().string(), "Pylorn", files, ended);
  ASSERT_TRUE(startDetached(scriptCommand(script), folder.folder().string()));

  ASSERT_TRUE(waitForScriptToFinish());
  // Nothing was erased or renamed and no program started.
  EXPECT_EQ(namesIn(folder.folder().string()), (std::vector<std::string>{"$Pylorn", "Pylorn", "lib.dat"}));
  EXPECT_EQ(readFile(folder.path("Pylorn")), "old program");
  EXPECT_EQ(readFile(folder.path("lib.dat")), "old library");
}

// False comes back for a program that does not exist, a missing working folder and an empty
// command; /bin/true in an existing folder succeeds.
TEST(StartDetached, AProgramThatCannotRunIsReported) {
  EXPECT_FALSE(startDetached({"/nonexistent/program"}, "/"));
  EXPECT_FALSE(startDetached({"/bin/true"}, "/nonexistent-folder"));
  EXPECT_FALSE(startDetached({}, "/"));
  EXPECT_TRUE(startDetached({"/bin/true"}, "/"));
}

}  // namespace
