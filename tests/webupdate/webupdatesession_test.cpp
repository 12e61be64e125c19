/*
 * Tests the update session without a window: how download progress becomes a percentage text and a
 * bar fraction, what the user is told when the site cannot be reached or refuses the login, how a
 * file whose size differs from the catalogue counts as a failed download, and how skipped
 * catalogue lines, interrupted downloads, date stamping and name sorting behave. Each session test
 * builds its session through load(), which fetches the catalogue before the test acts on it.
 */
#include "webupdate/webupdatesession.h"

#include "platform/files.h"
#include "webupdate/firmwarefiles.h"
#include "webupdatefixture.h"

namespace {

using webtest::binaryContent;
using webtest::namesIn;

// The session without a window: what the percentage label and bar are shown.
class WebUpdateSessionTest : public WebUpdateFixture {
 protected:
  // Builds a fresh session over the fixture's context and view and lets it fetch the catalogue and
  // scan the disk; any earlier session is destroyed when the pointer is replaced.
  WebUpdateSession& load() {
    session = std::make_unique<WebUpdateSession>(context(), view);
    session->loadFiles();
    // Assigns a fresh value to the same member, so whatever loading recorded is dropped and the
    // tests read only what their own calls produce.
    view = RecordingView();
    return *session;
  }

  RecordingView view;
  std::unique_ptr<WebUpdateSession> session;
};

TEST_F(WebUpdateSessionTest, ProgressShowsWholePercentagesOfTheExpectedSize) {
  struct Row {
    const char* name;
    int32_t expected;
    int32_t received;
    std::string text;
    double fraction;
  };
  // The text is rounded half to even: 125 of 1000 is 12.5, which gives "12%", and 135 is 13.5,
  // which gives "14%". Received bytes above the expected size stop at 100%. An expected size of 0
  // gives an empty text and a fraction of 0.
  const std::vector<Row> rows = {
      {"nothing yet", 1000, 0, "0%", 0.0},
      {"part", 1000, 420, "42%", 0.42},
      {"half rounds to even, down", 1000, 125, "12%", 0.125},
      {"half rounds to even, up", 1000, 135, "14%", 0.135},
      {"all", 1000, 1000, "100%", 1.0},
      {"more than expected", 1000, 5000, "100%", 1.0},
      {"size unknown", 0, 700, "", 0.0},
  };
  WebUpdateSession& s = load();
  for (const Row& row : rows) {
    // Each row sets its own expected size before reporting progress, so no row depends on the one
    // before it.
    s.setExpectedSize(row.expected);
    s.HTTP_Progress(row.received);
    EXPECT_EQ(view.texts.back(), row.text) << row.name;
    EXPECT_DOUBLE_EQ(view.fractions.back(), row.fraction) << row.name;
  }
}

TEST_F(WebUpdateSessionTest, AnUnreachableOrRefusingSiteIsToldInTheProgramsWords) {
  struct Row {
    const char* name;
    std::string user;
    std::string path;
    std::string message;
  };
  // Provides an address that nobody listens on, which gives the "no server" case.
  ClosedPort closed;
  const std::vector<Row> rows = {
      {"no server", "", "closed", HttpProblemMessage(HttpProblem::NoConnection)},
      {"user refused", "user", "/auth", HttpProblemMessage(HttpProblem::Unauthorised)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared on each pass, so every row expects exactly one message of its own.
    prompter.clear();
    // The "closed" row uses the closed port with a valid path and file. The other row uses the
    // live server, whose "/auth" directory turns away the user "user" with the password "wrong".
    settings.DomainName = row.path == "closed" ? closed.address() : server.address();
    settings.DomainPath = row.path == "closed" ? "/files" : "";
    settings.DomainDir = row.path == "closed" ? "/catalogue.txt" : row.path;
    settings.DomainUser = row.user;
    settings.DomainPassword = "wrong";
    load();
    // Once, in the program's words, and not followed by the "did not arrive whole" message.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{row.message});
  }
}

TEST_F(WebUpdateSessionTest, DownloadOfUnknownSizeShowsNoPercentage) {
  // The third catalogue field is the size, and here it is 0, so the 3000 bytes are accepted even
  // though they differ from it. Only a nonzero size is checked against what arrives.
  serveCatalogue({"@zero.bin,2020-01-01,0,A,T,1111,1,1"});
  serve("zero.bin", binaryContent(3000));
  WebUpdateSession& s = load();
  ASSERT_EQ(s.files().size(), 1u);

  ASSERT_TRUE(s.Download(0));
  EXPECT_EQ(fromDisk("zero.bin"), binaryContent(3000));
  ASSERT_FALSE(view.texts.empty());
  for (size_t i = 0; i < view.texts.size(); ++i) {
    EXPECT_EQ(view.texts[i], "") << i;
    EXPECT_EQ(view.fractions[i], 0.0) << i;
  }
}

// The catalogue's size is the file's size: a file that arrives shorter or longer is no download.
TEST_F(WebUpdateSessionTest, AFileOfAnotherSizeThanTheCatalogueSaysIsAFailedDownload) {
  // One entry claims more bytes than the server sends and the other claims fewer, so both the
  // short and the long case fail.
  serveCatalogue({"@short.bin,2020-01-01,6000,A,T,1111,1,1", "@long.bin,2020-01-01,100,A,T,2222,1,1"});
  serve("short.bin", binaryContent(3000));
  serve("long.bin", binaryContent(5000));
  onDisk("short.bin", "the old firmware");
  WebUpdateSession& s = load();
  // Entries are in character-code order, so index 0 is long.bin and index 1 is short.bin. The
  // prompts below follow that order.
  ASSERT_EQ(s.files().size(), 2u);  // long, short
  EXPECT_FALSE(s.Download(0));
  EXPECT_FALSE(s.Download(1));
  EXPECT_EQ(
      prompter.texts(),
      (std::vector<std::string>{
          "long.bin was not downloaded: the server sends " + std::to_string(binaryContent(5000).size()) +
              " bytes, and the list of updates gives 100.",
          "short.bin was not downloaded: the server sends " + std::to_string(binaryContent(3000).size()) +
              " bytes, and the list of updates gives 6000.",
      }));
  EXPECT_EQ(fromDisk("short.bin"), "the old firmware");
  EXPECT_FALSE(FileExists(program.path("long.bin")));
  // The failed entry is still not marked as present on disk.
  EXPECT_FALSE(s.files()[0].Local);
}

TEST_F(WebUpdateSessionTest, ASkippedCatalogueLineIsNotedInTheTrace) {
  // Trace lines go to debugexe.txt in the program folder only while debugging is enabled.
  trace.OpenDebugLog(program.folder().string());
  trace.SetDebugEnabled(true);
  // The "$" line has only a name and a version, with no size, so it is skipped and the "@" line
  // that follows is still read.
  serveCatalogue({"$Pylorn,1.2.0", "@GT.bin,2020-01-01,10,A,T,4444,1,1"});
  WebUpdateSession& s = load();
  // The log is closed before the test reads the file.
  trace.CloseDebugLog();
  EXPECT_EQ(s.skippedLines(),
            std::vector<std::string>{"$Pylorn,1.2.0 (a program line needs a name, a version "
                                     "or date and a size)"});
  EXPECT_NE(fromDisk("debugexe.txt")
                .find(": Skipped in the list of updates: $Pylorn,1.2.0 (a program line needs a name, a "
                      "version or date and a size)\r\n"),
            std::string::npos)
      << fromDisk("debugexe.txt");
}

TEST_F(WebUpdateSessionTest, DownloadThatBreaksOffLeavesTheOldFileAsItWas) {
  serveCatalogue({"@keep.bin,2020-01-01,4000,A,T,1111,1,1", "New description"});
  serve("keep.bin.cut", binaryContent(4000));  // the server sends half, then hangs up
  onDisk("keep.bin", "the old firmware");
  onDisk("keep.txt", "the old description");
  WebUpdateSession& s = load();
  ASSERT_EQ(s.files().size(), 1u);

  EXPECT_FALSE(s.Download(0));
  EXPECT_EQ(fromDisk("keep.bin"), "the old firmware");
  EXPECT_EQ(fromDisk("keep.txt"), "the old description");
  // Only the old files remain: the interrupted transfer leaves no partial or temporary file
  // behind.
  EXPECT_EQ(namesIn(program.folder().string()),
            (std::vector<std::string>{"Pylorn.ver", "keep.bin", "keep.txt"}));
}

TEST(TouchDate, OnlyRealDaysAreSet) {
  ScratchFolder folder;
  const std::string file = folder.path("f.bin");
  webtest::writeFile(file, "x");
  struct Row {
    const char* date;
    bool set;
  };
  for (const Row& row : std::vector<Row>{{"2020-02-29", true},
                                         {"1999-12-31", true},
                                         {"2021-02-29", false},
                                         {"2020-13-01", false},
                                         {"", false},
                                         {"no date", false}}) {
    // A date sets the time only if it is a real calendar day: 2021 is not a leap year and there is
    // no month 13, so those rows fail, as do empty and non-date text.
    EXPECT_EQ(Touch(file, row.date), row.set) << row.date;
  }
  // A failed call leaves the time as it was, so the last date that worked, 1999-12-31, stays on
  // the file, at local midnight.
  EXPECT_EQ(webtest::modifiedTime(file), webtest::localMidnight(1999, 12, 31));
}

TEST(SortFileEntries, OrdersByCharacterCode) {
  std::vector<WebFileEntry> entries;
  for (const char* name : {"beta", "Zeta", "alpha", "ABC", "_x", "a", "Z", "alpha"}) {
    entries.emplace_back();
    entries.back().Name = name;
  }
  SortFileEntries(entries);
  std::vector<std::string> names;
  for (const WebFileEntry& entry : entries) names.push_back(entry.Name);
  // Byte order puts capitals (65 to 90) before '_' (95) and '_' before lower case (97 to 122). "a"
  // comes before "alpha" because a prefix sorts first, and the duplicate "alpha" is kept.
  EXPECT_EQ(names, (std::vector<std::string>{"ABC", "Z", "Zeta", "_x", "a", "alpha", "alpha", "beta"}));
}

}  // namespace
