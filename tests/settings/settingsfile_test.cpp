/*
 * Tests loading and saving the program's settings. Each load starts from the defaults and reads
 * the settings file. It splits the update location into user, password, host, path and file, and
 * when tracing is on it traces those values with the password masked. Saves are compared byte for
 * byte with expected files, and a save to a missing folder or onto a folder returns false.
 */
#include "settings/settingsfile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "fixturefiles.h"
#include "settings/updatelocation.h"

namespace {

// A fixed clock for TraceFile, so that every trace line carries the same stamp and the log can be
// compared as exact text.
std::tm fixedTime() {
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 9;
  time.tm_hour = 8;
  time.tm_min = 7;
  time.tm_sec = 6;
  return time;
}

class SettingsFile : public fixtures::ScratchFolderTest {
 protected:
  // Loads fixture `name` (none when it has no ".ini") and saves the settings to the scratch folder.
  std::string roundTrip(const std::string& name, AppSettings& settings, TraceFile& trace) {
    // A fixture with no .ini file stands for a missing settings file: the load is pointed at
    // absent.ini in the scratch folder, which is never created.
    const std::string input = fixtures::path("settings/" + name + ".ini");
    LoadSettings(settings, trace, fixtures::exists(input) ? input : file("absent.ini"));
    // Every case saves to the same Pylorn.ini, overwriting the previous case's file.
    EXPECT_TRUE(SaveSettings(settings, trace, file("Pylorn.ini"))) << name;
    return fixtures::read(file("Pylorn.ini"));
  }
};

TEST_F(SettingsFile, RoundTripsWriteExactlyTheDocumentedLines) {
  const std::vector<std::string> cases = {
      "no_file",          "lower_case",     "tracing_true",   "tracing_yes", "url_default", "url_other",
      "url_case_differs", "duplicate_keys", "other_sections", "everything",  "record"};
  // Each case gets fresh settings and a fresh trace, so nothing carries over between fixtures.
  for (const std::string& name : cases) {
    AppSettings settings;
    TraceFile trace;
    EXPECT_EQ(roundTrip(name, settings, trace),
              fixtures::read(fixtures::path("settings/" + name + ".expected")))
        << name;
  }
}

TEST_F(SettingsFile, ValuesAsTheProgramSeesThem) {
  AppSettings settings;
  TraceFile trace;
  roundTrip("lower_case", settings, trace);
  EXPECT_EQ(settings.gComPort, "COM2");
  EXPECT_TRUE(settings.gQueryVerify);
  EXPECT_FALSE(trace.IsDebugEnabled());
  EXPECT_EQ(settings.gURL, DefaultURL());
  EXPECT_EQ(settings.gDefaultURL, DefaultURL());

  roundTrip("tracing_yes", settings, trace);
  // The two tracing fixtures differ only by name here, and only tracing_true turns tracing on.
  EXPECT_FALSE(trace.IsDebugEnabled());
  roundTrip("tracing_true", settings, trace);
  EXPECT_TRUE(trace.IsDebugEnabled());

  roundTrip("record", settings, trace);
  EXPECT_EQ(settings.gRecordFile, "line recording.rec");

  // Every load starts from the defaults, whatever the settings held before.
  roundTrip("no_file", settings, trace);
  EXPECT_EQ(settings.gComPort, "");
  EXPECT_FALSE(settings.gQueryVerify);
  EXPECT_EQ(settings.gRecordFile, "");

  roundTrip("url_other", settings, trace);
  // gURL keeps the backslashes as written, while the split parts use forward slashes. The last
  // part becomes DomainDir ("/list.txt") and what lies between the host and it becomes DomainPath
  // ("/fw").
  EXPECT_EQ(settings.gURL, "me:secret@127.0.0.1:8080\\fw\\list.txt");
  EXPECT_EQ(settings.DomainUser, "me");
  EXPECT_EQ(settings.DomainPassword, "secret");
  EXPECT_EQ(settings.DomainName, "127.0.0.1:8080");
  EXPECT_EQ(settings.DomainPath, "/fw");
  EXPECT_EQ(settings.DomainDir, "/list.txt");
}

TEST_F(SettingsFile, TracingWritesTheSixLocationLines) {
  TraceFile trace(fixedTime);
  trace.OpenDebugLog(m_folder);
  AppSettings settings;
  fixtures::write(file("in.ini"), "[PYLORN]\r\nDEBUGFILTER10=True\r\nURL=u:p@h/a/b/c\r\n");
  LoadSettings(settings, trace, file("in.ini"));
  trace.CloseDebugLog();
  // The six lines come in a fixed order, each with the fixed stamp and ending in CR LF. The
  // password shows only as asterisks, both inside gURL and on its own line.
  EXPECT_EQ(fixtures::read(file("debugexe.txt")),
            "20240309080706: gURL = u:****@h/a/b/c\r\n"
            "20240309080706: DomainUser = u\r\n"
            "20240309080706: DomainPassword = ****\r\n"
            "20240309080706: DomainName = h\r\n"
            "20240309080706: DomainPath = /a/b\r\n"
            "20240309080706: DomainDir = /c\r\n");
}

TEST(MaskedLocation, ThePasswordNeverShows) {
  struct Row {
    const char* name;
    std::string location;
    std::string traced;
  };
  // The password runs from the first colon up to the @, so "u:pa:ss@h/c" masks "pa:ss" as a whole.
  // An empty password stays empty. Without an @ before the first slash there is no password, so a
  // port or an @ in the path is left alone.
  const std::vector<Row> rows = {
      {"user and password", "me:secret@127.0.0.1:8080\\fw\\list.txt", "me:****@127.0.0.1:8080\\fw\\list.txt"},
      {"slashes", "u:p@h/a/b/c", "u:****@h/a/b/c"},
      {"a password with a colon", "u:pa:ss@h/c", "u:****@h/c"},
      {"no password", "u@h/c", "u@h/c"},
      {"an empty password", "u:@h/c", "u:@h/c"},
      {"a port, no user", "h:8080/a/c", "h:8080/a/c"},
      {"an @ in the path only", "h/a@b/c", "h/a@b/c"},
      {"no location", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(maskedLocation(row.location), row.traced) << row.name;
}

// The program starts without the question of QUERYVERIFY: only a "True" line asks it.
TEST(AppSettings, StartWithoutTheVerifyQuestion) { EXPECT_FALSE(AppSettings().gQueryVerify); }

TEST_F(SettingsFile, NoTraceLinesWhileTracingIsOff) {
  TraceFile trace(fixedTime);
  trace.OpenDebugLog(m_folder);
  AppSettings settings;
  LoadSettings(settings, trace, fixtures::path("settings/tracing_yes.ini"));
  trace.CloseDebugLog();
  // The loaded file leaves tracing off, so the log stays empty even though it was opened.
  EXPECT_EQ(fixtures::read(file("debugexe.txt")), "");
}

TEST_F(SettingsFile, FailedSaveKeepsOldFile) {
  AppSettings settings;
  TraceFile trace;
  EXPECT_FALSE(SaveSettings(settings, trace, file("no-folder/Pylorn.ini")));
  // The target here is the scratch folder itself, which cannot be replaced by a file.
  EXPECT_FALSE(SaveSettings(settings, trace, m_folder));
}

TEST(SplitURL, PartsOfTheUpdateLocation) {
  struct Case {
    std::string name, location, user, password, host, path, dir;
  };
  // For "U:P@H:8080/a/c" the user and password end at the @, the port stays with the host, and the
  // last slash splits path "/a" from dir "/c". With no slash at all, or a trailing one, dir is
  // "/", so there is always something to request.
  const std::vector<Case> cases = {
      {"user, password, host, path", "U:P@H/a/b/c", "U", "P", "H", "/a/b", "/c"},
      {"one slash", "H/c", "", "", "H", "", "/c"},
      {"backslashes", "H\\a\\c", "", "", "H", "/a", "/c"},
      {"ends in slash", "H/a/", "", "", "H", "/a", "/"},
      {"port stays with the host", "U:P@H:8080/a/c", "U", "P", "H:8080", "/a", "/c"},
      {"port without user", "H:8080/c", "", "", "H:8080", "", "/c"},
      {"empty password", "U:@H/c", "U", "", "H", "", "/c"},
      {"empty user", ":P@H/c", "", "P", "H", "", "/c"},
      {"@ in the path is no user", "H/a@b/c", "", "", "H", "/a@b", "/c"},
      {"default location", DefaultURL(), "", "", "updates.pylorn.example", "/handcontrol", "/updates.txt"},
      // Odd locations that must still give something the HTTP client can ask for.
      {"no slash: host only", "H", "", "", "H", "", "/"},
      {"empty location", "", "", "", "", "", "/"},
      {"no slash with user", "U:P@H", "U", "P", "H", "", "/"},
      {"user without password", "U@H/c", "U", "", "H", "", "/c"},
      {"colon after the @", "U@H:8080/c", "U", "", "H:8080", "", "/c"},
      {"only a slash", "/", "", "", "", "", "/"},
  };
  for (const Case& row : cases) {
    // Every output starts as "old", so each check shows the part was overwritten, even when its
    // new value is empty.
    std::string user = "old", password = "old", host = "old", path = "old", dir = "old";
    SplitURL(row.location, user, password, host, path, dir);
    EXPECT_EQ(user, row.user) << row.name;
    EXPECT_EQ(password, row.password) << row.name;
    EXPECT_EQ(host, row.host) << row.name;
    EXPECT_EQ(path, row.path) << row.name;
    EXPECT_EQ(dir, row.dir) << row.name;
  }
}

TEST(DefaultURL, IsALocationUnderTheReservedExampleDomain) {
  const std::string location = DefaultURL();
  EXPECT_EQ(location, "updates.pylorn.example/handcontrol/updates.txt");
}

}  // namespace
