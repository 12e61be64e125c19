/*
 * Tests how the web updater handles program updates. CheckProgramUpdates marks each catalogue
 * entry that is newer than what is installed. programUpdateOffer turns the marked entries into the
 * question put to the user. The session's InstallProgramUpdates downloads them under "$"-prefixed
 * names, checks the new executable and starts a script that swaps the files once the program ends.
 * Each session test calls CheckProgramUpdates before InstallProgramUpdates, against the fixture's
 * local server and program folder, where starting the script is only recorded and can be made to
 * fail.
 */
#include "webupdate/programupdate.h"

#include <sys/stat.h>

#include "platform/filetimes.h"
#include "webupdate/firmwarefiles.h"
#include "webupdatefixture.h"

namespace {

using webtest::namesIn;

// The own executable is matched by name without regard to case and judged by version, compared
// part by part as numbers with missing parts as 0. For example, 1.2.10 beats 1.2.9 although "10"
// sorts before "9" as text, and "1.3" reads as 1.3.0. A date on disk does not count for it, as the
// 2099 row shows. ".exe" files are never offered. Any other file is offered when it is missing or
// its modified date is earlier than the stamp.
TEST(CheckProgramUpdates, OffersWhatIsNewerThanTheInstalledProgram) {
  struct Row {
    const char* name;
    std::string file;
    std::string stamp;
    ProgramVersion running;
    const char* onDiskDated;  // nullptr: the file is missing
    bool offered;
  };
  const ProgramVersion v129{1, 2, 9};
  const std::vector<Row> rows = {
      {"revision compared as a number", "Pylorn", "1.2.10", v129, nullptr, true},
      {"same version, other letter case", "PYLORN", "1.2.9", v129, nullptr, false},
      {"older revision", "Pylorn", "1.2.8", v129, nullptr, false},
      {"major wins", "Pylorn", "2.0.0", {1, 9, 9}, nullptr, true},
      {"minor compared as a number, major first", "Pylorn", "1.10.0", {2, 0, 0}, nullptr, false},
      {"missing parts count as 0", "pylorn", "1.3", v129, nullptr, true},
      {"own file name is the executable", "Pylorn", "1.2.10", v129, "2099-01-01", true},
      {"a Windows executable is not this program", "Pylorn.exe", "9.9.9", v129, nullptr, false},
      {"nor is any other", "Setup.EXE", "2021-01-01", v129, nullptr, false},
      {"own file name, same version", "Pylorn", "1.2.9", v129, nullptr, false},
      {"missing library", "helper.dll", "2001-01-01", v129, nullptr, true},
      {"same date", "Pylorn.chm", "2021-03-04", v129, "2021-03-04", false},
      {"a day earlier on disk", "Pylorn.chm", "2021-03-04", v129, "2021-03-03", true},
      {"newer on disk", "Pylorn.chm", "2021-03-04", v129, "2021-03-05", false},
  };
  for (const Row& row : rows) {
    // A fresh folder per row, so a file touched for one row cannot decide another.
    ScratchFolder folder;
    if (row.onDiskDated) {
      webtest::writeFile(folder.path(row.file), "installed");
      ASSERT_TRUE(Touch(folder.path(row.file), row.onDiskDated)) << row.name;
    }
    // The Update flag starts as the opposite of the expected answer, so the check below catches a
    // function that leaves the flag as it found it.
    std::vector<ProgramFileEntry> files = {{row.file, "$" + row.file, 10, row.stamp, !row.offered}};
    EXPECT_EQ(CheckProgramUpdates(files, folder.folder().string(), row.running, "Pylorn"), row.offered)
        << row.name;
    EXPECT_EQ(files[0].Update, row.offered) << row.name;
  }
}

// Only entries whose Update flag is set appear, in catalogue order, each on its own CR LF line
// between the heading and the question. Per the expected text, the help file's date is preceded by
// a space where the others get "v".
TEST(ProgramUpdateOffer, ListsTheMarkedFilesWithTheirVersionsOrDates) {
  const std::vector<ProgramFileEntry> files = {
      {"skipped.dll", "$skipped.dll", 1, "2020-01-01", false},
      {"helper.DLL", "$helper.DLL", 1, "2021-03-04", true},
      {"Pylorn.chm", "$Pylorn.chm", 1, "2021-01-01", true},
      {"Pylorn", "$Pylorn", 1, "1.0.1", true},
  };
  EXPECT_EQ(programUpdateOffer(files, "Pylorn"),
            "A newer version of this program is available.\r\n\r\n"
            "helper.DLL  v2021-03-04\r\n"
            "Pylorn.chm   2021-01-01\r\n"
            "Pylorn  v1.0.1\r\n"
            "\r\nDo you wish to download and install?");
}

// InstallProgramUpdates against the fixture's server; the script's start is only recorded.
class InstallProgramUpdatesTest : public WebUpdateFixture {
 protected:
  // Each call replaces the previous session, so a reference taken earlier must not be used after
  // the next load; the loops below reload once the catalogue has been served again.
  WebUpdateSession& load() {
    session = std::make_unique<WebUpdateSession>(context(), view);
    session->loadFiles();
    return *session;
  }

  RecordingView view;
  // Kept in the fixture so the reference that load returns stays valid for the whole test.
  std::unique_ptr<WebUpdateSession> session;
};

// A new program that runs and says what it is, as a real build answers --version.
std::string programSaying(const std::string& versionLine) {
  // The version line sits inside single quotes in the script, so it must not contain one.
  return "#!/bin/sh\n[ \"$1\" = --version ] && echo '" + versionLine + "'\n";
}

// The catalogue names files with their "$" download names while the server holds the plain names.
// same.dat already carries the catalogue's date on disk, so it is not fetched and no "$same.dat"
// appears.
TEST_F(InstallProgramUpdatesTest, DownloadsUnderTemporaryNamesWritesTheScriptAndStartsIt) {
  const std::string newProgram = programSaying("Pylorn 1.0.1");
  serveCatalogue({"$Pylorn,1.0.1," + std::to_string(newProgram.size()), "$Pylorn.chm,2021-03-04,5",
                  "$same.dat,2020-01-01,3"});
  serve("Pylorn", newProgram);
  serve("Pylorn.chm", "help!");
  serve("same.dat", "new");
  onDisk("Pylorn", "running program");
  onDisk("same.dat", "old");
  ASSERT_TRUE(Touch(program.path("same.dat"), "2020-01-01"));

  WebUpdateSession& s = load();
  ASSERT_TRUE(s.CheckProgramUpdates());
  ASSERT_TRUE(s.InstallProgramUpdates());

  EXPECT_EQ(fromDisk("$Pylorn"), newProgram);
  EXPECT_EQ(fromDisk("$Pylorn.chm"), "help!");
  // The downloaded help file takes the catalogue's date, so a later check finds it current.
  EXPECT_EQ(localModifiedDate(program.path("$Pylorn.chm")), "2021-03-04");
  struct stat info {};
  ASSERT_EQ(::stat(program.path("$Pylorn").c_str(), &info), 0);
  // The download must be executable both to answer --version and to be started by the script.
  EXPECT_TRUE(info.st_mode & S_IXUSR) << "the new program must be runnable";
  // What is current was not fetched; the installed files wait for the script.
  EXPECT_EQ(namesIn(program.folder().string()),
            (std::vector<std::string>{"$Pylorn", "$Pylorn.chm", "Pylorn", "WebUpdate.sh", "same.dat"}));
  EXPECT_EQ(fromDisk("Pylorn"), "running program");

  EXPECT_EQ(view.texts.back(), "Installing Program ...");
  EXPECT_EQ(prompter.last().text,
            "Program downloaded successfully ...\r\n\r\nPress Ok to Run the New Version.");
  EXPECT_EQ(prompter.last().icon, PromptIcon::Information);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"/bin/sh", program.path("WebUpdate.sh")}));
  EXPECT_EQ(startedIn, program.folder().string());
}

// Without a size in the catalogue, a program of many megabytes (one built with its debugging
// information) still arrives whole.
TEST_F(InstallProgramUpdatesTest, AProgramWithoutASizeMayBeLargerThanAFirmwareFile) {
  // The padding follows "# ", so the file stays a shell script that still answers --version.
  const std::string newProgram =
      programSaying("Pylorn 1.0.1") + "# " + std::string(5 * 1024 * 1024, 'x') + "\n";
  // The trailing comma leaves the size empty, which must skip the size check rather than limit the
  // transfer.
  serveCatalogue({"$Pylorn,1.0.1,"});
  serve("Pylorn", newProgram);
  WebUpdateSession& s = load();
  ASSERT_TRUE(s.CheckProgramUpdates());
  EXPECT_TRUE(s.InstallProgramUpdates()) << (prompter.prompts().empty() ? "" : prompter.last().text);
  EXPECT_EQ(fromDisk("$Pylorn").size(), newProgram.size());
}

// A transfer refused for its size says so, with both sizes.
TEST_F(InstallProgramUpdatesTest, AProgramOfAnotherSizeIsRefusedWithBothSizes) {
  const std::string newProgram = programSaying("Pylorn 1.0.1");
  struct Row {
    const char* name;
    int32_t catalogueSize;
  };
  // One row has the catalogue give less than arrives and the other one byte more. Both are refused
  // the same way.
  for (const Row& row : std::vector<Row>{{"larger than the catalogue says", 10},
                                         {"one byte shorter", static_cast<int32_t>(newProgram.size() + 1)}}) {
    SCOPED_TRACE(row.name);
    // Clearing per row makes the count of one prompt hold for this row alone.
    prompter.clear();
    serveCatalogue({"$Pylorn,1.0.1," + std::to_string(row.catalogueSize)});
    serve("Pylorn", newProgram);
    WebUpdateSession& s = load();
    ASSERT_TRUE(s.CheckProgramUpdates());
    EXPECT_FALSE(s.InstallProgramUpdates());
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.last().text,
              "Pylorn was not downloaded: the server sends " + std::to_string(newProgram.size()) +
                  " bytes, and the list of updates gives " + std::to_string(row.catalogueSize) + ".");
    EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
    // A refused transfer leaves not even the partial download behind.
    EXPECT_TRUE(namesIn(program.folder().string()).empty());
  }
}

// A file that is missing on the server fails silently: no prompt and no script, and the help file
// that did arrive is removed too.
TEST_F(InstallProgramUpdatesTest, AFileThatDoesNotArriveStopsBeforeTheScript) {
  serveCatalogue({"$Pylorn,1.0.1,4", "$Pylorn.chm,2021-03-04,5"});
  serve("Pylorn.chm", "help!");  // the program itself is missing on the server
  WebUpdateSession& s = load();
  ASSERT_TRUE(s.CheckProgramUpdates());
  EXPECT_FALSE(s.InstallProgramUpdates());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_TRUE(namesIn(program.folder().string()).empty()) << "nothing of a failed update stays";
}

// Before it may replace the program, the new executable must run and report the version the
// catalogue offered; otherwise nothing is replaced.
TEST_F(InstallProgramUpdatesTest, ANewProgramThatDoesNotProveItselfReplacesNothing) {
  struct Row {
    const char* name;
    std::string content;
  };
  // Each row fails a different part of the check: the reported version, the program name, being
  // runnable at all, and the exit status.
  const std::vector<Row> rows = {
      {"mislabelled: still the old version", programSaying("Pylorn 1.0.0")},
      {"another program", programSaying("Telescope 1.0.1")},
      {"does not run", "new!"},
      {"fails", "#!/bin/sh\nexit 1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    serveCatalogue({"$Pylorn,1.0.1," + std::to_string(row.content.size())});
    serve("Pylorn", row.content);
    WebUpdateSession& s = load();
    ASSERT_TRUE(s.CheckProgramUpdates());
    EXPECT_FALSE(s.InstallProgramUpdates());
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(namesIn(program.folder().string()).empty());
  }
}

// When the fixture's start hook reports failure, the script is deleted again, but the verified
// download stays in the folder.
TEST_F(InstallProgramUpdatesTest, AScriptThatCannotStartIsAFailureAndIsRemoved) {
  const std::string newProgram = programSaying("Pylorn 1.0.1");
  serveCatalogue({"$Pylorn,1.0.1," + std::to_string(newProgram.size())});
  serve("Pylorn", newProgram);
  startSucceeds = false;
  WebUpdateSession& s = load();
  ASSERT_TRUE(s.CheckProgramUpdates());
  EXPECT_FALSE(s.InstallProgramUpdates());
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{"$Pylorn"});
}

}  // namespace
