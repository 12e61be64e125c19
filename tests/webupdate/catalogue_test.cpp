/*
 * Tests how the update catalogue is read. parseCatalogue splits the text into program files from $
 * lines, offered firmware files and version rows from @ lines, and skipped lines, each kept with a
 * reason. refuseOwnFiles then drops entries that would overwrite the program's own files or
 * folders. LoadCatalogue fetches the text through HTTPClass from a local server and checks that it
 * arrived whole and is a catalogue. Only then does it replace the version table and save its .ver
 * file. The helpers print rows and entries as text, so a whole list can be compared in one
 * expectation.
 */
#include "webupdate/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "diag/tracefile.h"
#include "settings/versionfile.h"
#include "support/localserver.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"
#include "support/virtualhost.h"
#include "webupdate/httpclass.h"

// Readable failure output for the catalogue's entries (found by argument-dependent lookup).
void PrintTo(const WebFileEntry& e, std::ostream* os) {
  *os << "{" << e.Name << " | " << e.Ext << " | " << e.Date << " | " << e.Size << " | "
      << testing::PrintToString(e.Description) << " | local " << e.Local << " | online " << e.Online << "}";
}
// Like the printer above, lets gtest show a mismatched program entry field by field instead of as
// raw bytes.
void PrintTo(const ProgramFileEntry& e, std::ostream* os) {
  *os << "{" << e.Name << " | " << e.TempName << " | " << e.Size << " | " << e.Stamp << " | " << e.Update
      << "}";
}

namespace {

// Puts CR LF between lines but not after the last, so kCatalogue ends with an empty line to make
// its text end in CR LF.
std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

// One catalogue with every case that matters to its readers; the text ends with CR LF.
const std::string kCatalogue = join({
    "Quorvin firmware catalogue",  // before any firmware entry: dropped
    "$ Pylorn.exe , 1.2.3 ,2500000",
    "   $helper.dll,2021-03-04,40960 bytes,ignored",
    "$short.dll,2021-01-01",  // fewer than 3 fields
    "@GT-406.bin,2020-05-06,1048576 bytes,A,GT,1A2B,4,06",
    "First line of GT",
    "      ",
    "@old.bin,2019-01-01,1048576,I,GT,0F0F,3,9",
    "Second line of GT, after a known-only release",
    "$Pylorn.chm,2021-01-01,100",
    "Third line of GT, after a program file",
    "  @sky.bin,2020-07-08,  1048576,a,SkyScan,beef ,5,1,ninth field",
    "Sky description",
    "@four.bin,2020-01-01,10,I",
    "@spaced.bin,2020-01-01,10, A,T,1111,1,1",
    "@GT-406.bin,2020-05-07,no size,A,GT,1A2C,4,7",
    "@big.bin,2020-01-01,1,X,Big,9999,70000,-70000",
    "@abc,2020-01-01,1,A,T,2222,1,1",  // name too short
    "Ghost description",
    "@../evil.bin,2020-01-01,1,A,T,3333,1,1",
    "Evil description",
    "$../../bin/sh,2020-01-01,1",
    "@last.bin,2020-01-02,5,A,Last,4444,1,2",
    "Last description",
    "",
});

// Writes a version row as Flag,TypeName,Csum,Major,Minor with plain decimal numbers, so a minor
// written 06 in the catalogue or the .ver file compares as 6.
std::string rowText(const VersionRow& row) {
  return row.Flag + "," + row.TypeName + "," + row.Csum + "," + std::to_string(row.Major) + "," +
         std::to_string(row.Minor);
}

std::vector<std::string> rowTexts(const std::vector<VersionRow>& rows) {
  std::vector<std::string> texts;
  for (const VersionRow& row : rows) texts.push_back(rowText(row));
  return texts;
}

// Reads in binary so CR LF line ends are compared exactly as written; a file that cannot be opened
// reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Binary, so the local server serves exactly these bytes, CR LF included.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// From the rows, a plain name is not empty, not . or .., and holds no double dot, slash,
// backslash, quote, C0 or C1 control byte, DEL, shell or batch character, wildcard or colon.
// Blanks, plus, underscore and Latin-1 letters are allowed.
TEST(PlainFileName, AcceptsBareNamesAndRejectsAnythingAPathOrShellWouldRead) {
  struct Row {
    const char* name;
    std::string fileName;
    bool plain;
  };
  const std::vector<Row> rows = {
      {"firmware", "GT-406.bin", true},
      {"blanks and plus", "HC 4.06+b_2.bin", true},
      {"Latin-1 letter", "caf\xE9.bin", true},
      {"empty", "", false},
      {"current folder", ".", false},
      {"parent folder", "..", false},
      {"climbs out", "../x.bin", false},
      {"double dot inside", "a..b.bin", false},
      {"slash", "a/b.bin", false},
      {"backslash", "a\\b.bin", false},
      {"double quote", "a\"b.bin", false},
      {"single quote", "a'b.bin", false},
      {"tab", "a\tb.bin", false},
      {"line feed", "a\nb.bin", false},
      {"delete", "a\x7F.bin", false},
      {"C1 control", "a\x85.bin", false},
      {"command substitution", "$(reboot).bin", false},
      {"back quote", "a`id`.bin", false},
      {"command separators", "a;b&c|d.bin", false},
      {"redirection", "a>b.bin", false},
      {"batch variable", "%PATH%.bin", false},
      {"wildcards", "a*?.bin", false},
      {"drive letter", "C:x.bin", false},
  };
  for (const Row& row : rows) EXPECT_EQ(isPlainFileName(row.fileName), row.plain) << row.name;
}

TEST(ParseCatalogue, FixtureGivesBothListsAndEveryUsableRelease) {
  const Catalogue catalogue = parseCatalogue(kCatalogue);

  EXPECT_EQ(catalogue.programFiles, (std::vector<ProgramFileEntry>{
                                        {"Pylorn.exe", "$Pylorn.exe", 2500000, "1.2.3", false},
                                        {"helper.dll", "$helper.dll", 40960, "2021-03-04", false},
                                        {"Pylorn.chm", "$Pylorn.chm", 100, "2021-01-01", false},
                                    }));

  const std::string gtDescription =
      "First line of GT\r\n"
      "\r\n"
      "Second line of GT, after a known-only release\r\n"
      "Third line of GT, after a program file\r\n";
  EXPECT_EQ(catalogue.webFiles, (std::vector<WebFileEntry>{
                                    {"GT-406", "bin", "2020-05-06", 1048576, gtDescription, false, true},
                                    {"sky", "bin", "2020-07-08", 1048576, "Sky description\r\n", false, true},
                                    {"GT-406", "bin", "2020-05-07", 0, "", false, true},
                                    {"last", "bin", "2020-01-02", 5, "Last description\r\n\r\n", false, true},
                                }));

  // Type name and CSUM stay exactly as written; out-of-range versions are held at the limits.
  EXPECT_EQ(rowTexts(catalogue.versions), (std::vector<std::string>{
                                              "A,GT,1A2B,4,6",
                                              "I,GT,0F0F,3,9",
                                              "A,SkyScan,beef ,5,1",
                                              "I,,,0,0",
                                              "I,T,1111,1,1",
                                              "A,GT,1A2C,4,7",
                                              "I,Big,9999,32767,-32768",
                                              "A,Last,4444,1,2",
                                          }));
}

// An empty text, an HTML error page, and a catalogue whose only @ line has no plain name all leave
// both release lists empty.
TEST(ParseCatalogue, TextWithoutUsableFirmwareLinesGivesNoReleases) {
  for (const std::string& text :
       {std::string(), std::string("<html><body>404 Not Found</body></html>\r\n"),
        std::string("$Pylorn.exe,1.0.0,100\r\n@../x.bin,2020-01-01,1,A\r\nabout x")}) {
    const Catalogue catalogue = parseCatalogue(text);
    EXPECT_TRUE(catalogue.webFiles.empty()) << text;
    EXPECT_TRUE(catalogue.versions.empty()) << text;
  }
}

// Only a name that reaches the disk must be a plain file name: a release that is only known
// keeps its row whatever its file is called.
TEST(ParseCatalogue, AKnownOnlyReleaseKeepsItsRowWhateverItsName) {
  const Catalogue catalogue = parseCatalogue(
      "@Odd(beta).bin,2020-01-01,1048576,I,GT,2B3C,4,7\r\n"
      "@x,2020-01-01,1,I,Tiny,0C0C,1,0\r\n"
      "@Odd(beta).bin,2020-01-01,1048576,A,GT,2B3D,4,8\r\n");
  EXPECT_EQ(rowTexts(catalogue.versions), (std::vector<std::string>{"I,GT,2B3C,4,7", "I,Tiny,0C0C,1,0"}));
  EXPECT_TRUE(catalogue.webFiles.empty()) << "an offered file still needs a plain name";
}

// A line that is not used is never dropped without a word: the catalogue keeps it with why.
TEST(ParseCatalogue, SkippedLinesAreKeptWithTheirReason) {
  struct Row {
    const char* name;
    std::string line;
    std::string says;
  };
  // Each reason is the whole line followed by its cause in brackets. The program line and the
  // firmware line around it show that a skipped line leaves its neighbours in their lists.
  const std::vector<Row> rows = {
      {"program line with two fields", "$Pylorn,1.2.0",
       "$Pylorn,1.2.0 (a program line needs a name, a version or date and a size)"},
      {"program name that is no plain file name", "$../../bin/sh,2020-01-01,1",
       "$../../bin/sh,2020-01-01,1 (not a plain file name)"},
      {"firmware name too short", "@abc,2020-01-01,1,A,T,2222,1,1",
       "@abc,2020-01-01,1,A,T,2222,1,1 (not a plain file name)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Catalogue catalogue =
        parseCatalogue("$Pylorn,1.0.0,10\r\n" + row.line + "\r\n@GT.bin,2020-01-01,10,A,T,4444,1,1");
    EXPECT_EQ(catalogue.skipped, std::vector<std::string>{row.says});
    EXPECT_EQ(catalogue.programFiles.size(), 1u);
    EXPECT_EQ(catalogue.webFiles.size(), 1u);
  }
  // A size field that is present but empty still makes three fields, so that line is not skipped.
  EXPECT_TRUE(parseCatalogue("$Pylorn,1.2.0,\r\n").skipped.empty()) << "an empty size is a size not given";
}

// Every own file of the program is refused, whatever the running executable is called and in
// any letter case; the executables only through a program update; each refusal is named.
TEST(RefuseOwnFiles, NothingOfTheCatalogueMayReplaceTheProgramsOwnFiles) {
  // Twelve program lines and ten firmware lines go in, and two of each survive, so 18 refusals are
  // expected, one skipped entry each.
  ScratchFolder folder;
  // A real folder named notes in the target folder, so names already on disk are refused too, not
  // only the program's fixed ones; the skipped text then says "the folder notes".
  std::filesystem::create_directory(folder.path("notes"));
  Catalogue catalogue = parseCatalogue(
      "$pylorn.INI,2020-01-01,10\r\n$Pylorn.ver,2020-01-01,10\r\n$debugexe.txt,2020-01-01,10\r\n"
      "$WebUpdate.sh,2020-01-01,10\r\n$webupdate.bat,2020-01-01,10\r\n$Pylorn,1.1.0,10\r\n"
      "$history.txt,2099-01-01,10\r\n$ports.txt,2099-01-01,10\r\n$ports,2099-01-01,10\r\n"
      "$HELP,2099-01-01,10\r\n$pylorn-cli,1.1.0,10\r\n$notes,2099-01-01,10\r\n"
      "@Pylorn.ini,2020-01-01,10,A,T,1111,1,1\r\n@Notes.TXT,2020-01-01,10,A,T,2222,1,1\r\n"
      "@WebUpdate.bat,2020-01-01,10,A,T,3333,1,1\r\n@GT.bin,2020-01-01,10,A,T,4444,1,1\r\n"
      "@history.bin,2020-01-01,10,A,T,5555,1,1\r\n@Ports.bin,2020-01-01,10,A,T,6666,1,1\r\n"
      "@DebugExe.bin,2020-01-01,10,A,T,7777,1,1\r\n@Backup-1A2B-2026-12-13.bin,2020-01-01,10,A,T,8888,1,1\r\n"
      "@pylorn-cli.bin,2020-01-01,10,A,T,9999,1,1\r\n@journal.bin,2020-01-01,10,A,T,AAAA,1,1\r\n");
  refuseOwnFiles(catalogue, folder.folder().string());
  std::vector<std::string> programs;
  for (const ProgramFileEntry& entry : catalogue.programFiles) programs.push_back(entry.Name);
  EXPECT_EQ(programs, (std::vector<std::string>{"Pylorn", "pylorn-cli"}));
  ASSERT_EQ(catalogue.webFiles.size(), 2u);
  EXPECT_EQ(catalogue.webFiles[0].Name, "GT");
  EXPECT_EQ(catalogue.webFiles[1].Name, "pylorn-cli") << "its files are pylorn-cli.bin and pylorn-cli.txt";
  EXPECT_EQ(catalogue.skipped.size(), 18u);
  EXPECT_THAT(catalogue.skipped,
              ::testing::Contains("history.bin (it would replace the program's own history.txt)"));
  EXPECT_THAT(catalogue.skipped,
              ::testing::Contains("ports (it would replace the program's own ports folder)"));
  EXPECT_THAT(catalogue.skipped, ::testing::Contains("notes (it would replace the folder notes)"));
  EXPECT_THAT(catalogue.skipped,
              ::testing::Contains("ports.txt (it would replace the program's own ports.txt)"));
}

// Removing every CR from the fixture must change none of the three lists, descriptions included.
// So a bare LF ends a line, and descriptions are rebuilt with CR LF either way.
TEST(ParseCatalogue, LineFeedLineEndsReadLikeCarriageReturnLineFeed) {
  std::string text;
  for (char c : kCatalogue)
    if (c != '\r') text += c;
  const Catalogue fromLineFeeds = parseCatalogue(text);
  const Catalogue expected = parseCatalogue(kCatalogue);
  EXPECT_EQ(fromLineFeeds.webFiles, expected.webFiles);
  EXPECT_EQ(fromLineFeeds.programFiles, expected.programFiles);
  EXPECT_EQ(rowTexts(fromLineFeeds.versions), rowTexts(expected.versions));
}

// LoadCatalogue against a local update server, with a ".ver" file from an earlier download.
class LoadCatalogueTest : public ::testing::Test {
 protected:
  // Points the settings at the local server and saves a one-row table before each test.
  // earlierFile keeps those bytes, so a failing load can be checked to leave both the table and
  // its file exactly as they were.
  void SetUp() override {
    ASSERT_TRUE(server.started()) << "python3 test server did not start";
    settings.DomainName = server.address();
    settings.DomainPath = "/files";
    settings.DomainDir = "/list.txt";
    table.gVersions = {{"A", "Old", "0001", 1, 0}};
    ASSERT_TRUE(SaveVersions(table, versionFile));
    earlierFile = readFile(versionFile);
  }

  // The table and its file as the earlier download left them.
  void expectTableAndFileUntouched() {
    EXPECT_EQ(rowTexts(table.gVersions), std::vector<std::string>{"A,Old,0001,1,0"});
    EXPECT_EQ(readFile(versionFile), earlierFile);
  }

  ScratchFolder root;
  ScratchFolder programFolder;
  // Serves the files of root, which each test writes before it loads.
  LocalServer server{root.folder().string()};
  VirtualHost host;
  ScriptedPrompter prompter;
  TraceFile trace;
  HTTPClass http{host, trace, HttpTimeouts{2000, 300}};
  AppSettings settings;
  VersionTable table;
  const std::string versionFile = programFolder.path("Pylorn.ver");
  std::string earlierFile;
  // Receives the reason a load was refused, read back through load.refused; it is reused across
  // rows and tests.
  CatalogueLoad load;
};

// The loaded table must match parseCatalogue's rows, and no prompt may be shown.
TEST_F(LoadCatalogueTest, FillsBothListsAndSavesTheReleases) {
  writeFile(root.path("list.txt"), kCatalogue);
  const std::optional<Catalogue> loaded = LoadCatalogue(http, settings, table, versionFile, load);
  ASSERT_TRUE(loaded);
  const Catalogue& catalogue = *loaded;

  const Catalogue expected = parseCatalogue(kCatalogue);
  EXPECT_EQ(catalogue.webFiles, expected.webFiles);
  EXPECT_EQ(catalogue.programFiles, expected.programFiles);
  EXPECT_EQ(rowTexts(table.gVersions), rowTexts(expected.versions));
  EXPECT_TRUE(prompter.prompts().empty());

  // The .ver file holds one [VERSIONS] section with a padded "Version =" key per row and each
  // minor written with at least two digits (6 as 06). The limits 32767 and -32768 are written as
  // they are. Reading the file back with LoadVersions gives the same rows.
  std::string file = "[VERSIONS]\r\n";
  for (const char* value : {"A,GT,1A2B,4,06", "I,GT,0F0F,3,09", "A,SkyScan,beef ,5,01", "I,,,0,00",
                            "I,T,1111,1,01", "A,GT,1A2C,4,07", "I,Big,9999,32767,-32768", "A,Last,4444,1,02"})
    file += std::string("   Version      = ") + value + "\r\n";
  EXPECT_EQ(readFile(versionFile), file);

  VersionTable reloaded;
  LoadVersions(reloaded, versionFile);
  EXPECT_EQ(rowTexts(reloaded.gVersions), rowTexts(table.gVersions));
}

// A whole answer that is no catalogue is refused with its reason, and changes nothing.
TEST_F(LoadCatalogueTest, PageThatIsNoCatalogueKeepsTheReleases) {
  // Every body is refused before anything is saved. This covers an HTML page, even one after a
  // blank line or with an @ inside it, the compressed bytes, text with no $ or @ line, and a last
  // line cut short. A final line without a line end counts as cut when its fields stop early or
  // end in an empty one.
  const struct {
    const char* name;
    std::string body;
    const char* refused;
  } rows[] = {
      {"a web page", "<html><body>Welcome</body></html>\r\n", "it is a web page, not a list of updates"},
      {"a captive portal's page", "\r\n<!DOCTYPE html>\n<html><body>@Sign in</body></html>",
       "it is a web page, not a list of updates"},
      {"compressed", std::string("\x1f\x8b\x08\x00\x00\x00@x", 8),
       "it is binary data, not a list of updates"},
      {"no entry line", "Nothing to see here\r\n", "it lists no firmware and no program file"},
      {"cut in its last line", "@A.bin,2020-01-01,1,A,GT,1A2B,4,06\r\n@B.bin,2020-01-01,1,A,GT,3C",
       "its last line was cut off"},
      {"cut after a comma", "$Pylorn,1.0.0,10\r\n@B.bin,2020-01-01,1,A,GT,3C4D,4,",
       "its last line was cut off"},
  };
  // The table and load are reused across rows, so each row also shows that an earlier refusal
  // leaves nothing behind for the next.
  settings.DomainDir = "/page.txt";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    writeFile(root.path("page.txt"), row.body);
    EXPECT_FALSE(LoadCatalogue(http, settings, table, versionFile, load));
    EXPECT_EQ(load.refused, row.refused);
    EXPECT_TRUE(prompter.prompts().empty()) << "the caller says it";
    expectTableAndFileUntouched();
  }
  writeFile(root.path("page.txt"), "@A.bin,2020-01-01,1,A,GT,1A2B,4,06");
  EXPECT_TRUE(LoadCatalogue(http, settings, table, versionFile, load))
      << "a whole last line needs no line end";
}

// A catalogue that did not arrive whole changes nothing, however much of it looks usable.
TEST_F(LoadCatalogueTest, ACatalogueThatDidNotArriveWholeChangesNothing) {
  // Each row is 43 bytes for a one-digit i, so the served text runs to well over 100 KB. Each of
  // the three bodies holds lines that would parse into releases, so only the failed transfer,
  // recorded in LastFailure, can be what stops the load.
  std::string rows;
  for (int i = 0; i < 3000; ++i)
    rows += "@F" + std::to_string(i) + ".bin,2020-01-01,1048576,A,GT,1A2B,4,06\r\n";
  writeFile(root.path("cut.txt.cut"), rows);
  writeFile(root.path("gone.txt.404"), "Not here\r\n@Only.bin,2020-01-01,1,A,GT,0BAD,1,1\r\n");
  writeFile(root.path("fault.txt.500"), "@Only.bin,2020-01-01,1,A,GT,0BAD,1,1\r\n");
  for (const char* dir : {"/cut.txt", "/gone.txt", "/fault.txt"}) {
    SCOPED_TRACE(dir);
    settings.DomainDir = dir;
    EXPECT_FALSE(LoadCatalogue(http, settings, table, versionFile, load));
    EXPECT_FALSE(http.LastFailure().empty());
    expectTableAndFileUntouched();
  }
  // /loop is a path on which the local server redirects in a loop; that failure must also leave
  // the table and file untouched.
  settings.DomainPath = "";
  settings.DomainDir = "/loop";
  EXPECT_FALSE(LoadCatalogue(http, settings, table, versionFile, load));
  expectTableAndFileUntouched();
  EXPECT_TRUE(prompter.prompts().empty()) << "the caller says it";
}

TEST_F(LoadCatalogueTest, ServerThatDoesNotAnswerChangesNothing) {
  // Takes the connection and never answers; the load fails after the stall time-out and leaves
  // NoAnswer in LastProblem for the caller.
  SilentServer silent;
  settings.DomainName = silent.address();
  EXPECT_FALSE(LoadCatalogue(http, settings, table, versionFile, load));
  EXPECT_EQ(http.LastProblem(), HttpProblem::NoAnswer) << "for the session to tell the user";
  expectTableAndFileUntouched();
}

}  // namespace
