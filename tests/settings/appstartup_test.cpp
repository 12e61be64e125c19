/*
 * Tests startup and shutdown. Startup makes the given folder current and reads the settings and
 * version files from it. Shutdown saves the settings first and then calls the port-closing
 * callback, but only when a port has been chosen.
 */
#include "settings/appstartup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "fixturefiles.h"
#include "platform/programfolder.h"

namespace {

class AppStartupTest : public fixtures::ScratchFolderTest {
 protected:
  // The launch folder is kept because AppStartup changes the current folder, and that change would
  // carry over into later tests; TearDown goes back to it.
  void SetUp() override {
    char launch[PATH_MAX];
    ASSERT_NE(::getcwd(launch, sizeof launch), nullptr);
    m_launchFolder = launch;
  }
  void TearDown() override { ASSERT_EQ(::chdir(m_launchFolder.c_str()), 0); }
  static std::string currentFolder() {
    char here[PATH_MAX];
    // Gives an empty string when getcwd fails, for instance when the path does not fit in
    // PATH_MAX.
    return ::getcwd(here, sizeof here) ? here : "";
  }
  std::string m_launchFolder;
};

TEST_F(AppStartupTest, ProgramFolderBecomesCurrentAndBothFilesAreRead) {
  fixtures::write(file("Pylorn.ini"), "[PYLORN]\r\nCOMport = com5\r\n");
  fixtures::write(file("Pylorn.ver"), "[VERSIONS]\r\nVersion = A,GT,1A2B,4,06\r\n");
  AppSettings settings;
  VersionTable versions;
  TraceFile trace;
  AppStartup(settings, versions, trace, m_folder);
  // getcwd reports the folder with links resolved, so m_folder is resolved by realpath too before
  // the two are compared.
  char real[PATH_MAX];
  ASSERT_NE(::realpath(m_folder.c_str(), real), nullptr);
  EXPECT_EQ(currentFolder(), real);
  // The port written as com5 in the file is read back upper-cased.
  EXPECT_EQ(settings.gComPort, "COM5");
  ASSERT_EQ(versions.gVersionCount(), 1);
  EXPECT_EQ(versions.gVersions[0].TypeName, "GT");
}

TEST_F(AppStartupTest, ShutdownSavesSettingsThenClosesThePortOnlyWhenOneIsChosen) {
  AppSettings settings;
  VersionTable versions;
  TraceFile trace;
  AppStartup(settings, versions, trace, m_folder);
  int closes = 0;
  // With no port chosen, the callback is never called, yet the file is still written with an empty
  // COMport value.
  AppShutdown(
      settings, trace, [&] { ++closes; }, m_folder);
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(fixtures::read(file("Pylorn.ini")), "[PYLORN]\r\n   COMport      =\r\n");

  settings.gComPort = "COM3";
  bool savedBeforeClose = false;
  AppShutdown(
      settings, trace,
      [&] { savedBeforeClose = fixtures::read(file("Pylorn.ini")).find("COM3") != std::string::npos; },
      m_folder);
  EXPECT_TRUE(savedBeforeClose);
  EXPECT_EQ(fixtures::read(file("Pylorn.ini")), "[PYLORN]\r\n   COMport      = COM3\r\n");
}

TEST(AppStartupFiles, NamedAfterTheProgramInItsFolder) {
  EXPECT_EQ(settingsFileName("/opt/x"), "/opt/x/Pylorn.ini");
  EXPECT_EQ(versionFileName("/opt/x"), "/opt/x/Pylorn.ver");
}

}  // namespace
