// The demo's update server (scripts/demo-server.sh) seen through the real web updates window:
// its catalogue, a download into the demo folder, and the newer program offered and installed.
#include <QPushButton>
#include <QTableWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/version.h"
#include "settings/settingsfile.h"
#include "webupdate/window/webupdatewindow.h"
#include "webupdatefixture.h"

namespace {

using webtest::readFile;

class DemoUpdateServer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"hcsim", "Pylorn"})
      ASSERT_TRUE(FileExists(std::string(PYLORN_BIN_DIR) + "/" + program)) << program << " is not built";
    const std::string environment =
        std::string("PYLORN_BIN=") + PYLORN_BIN_DIR + " DEMO_DIR=" + demo.folder().string() + " ";
    ASSERT_EQ(std::system((environment + PYLORN_SOURCE_DIR + "/scripts/demo.sh --prepare-only").c_str()), 0);
    FILE* server = popen(
        (environment + PYLORN_SOURCE_DIR + "/scripts/demo-server.sh start " + demo.folder().string()).c_str(),
        "r");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(std::fscanf(server, "%d", &serverPid), 1);
    pclose(server);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    LoadSettings(settings, trace, demo.path("Pylorn.ini"));
  }

  void TearDown() override {
    if (serverPid > 0) kill(serverPid, SIGTERM);
  }

  // A fresh web updates window on the demo folder, loaded.
  std::unique_ptr<frmWebUpdate> openWindow() {
    WebUpdateEnvironment environment;
    environment.folder = demo.folder().string();
    environment.ownName = "Pylorn";
    environment.start = [this](const std::vector<std::string>& command, const std::string&) {
      started.push_back(command);
      return true;
    };
    auto window = std::make_unique<frmWebUpdate>(
        WebUpdateContext{settings, versions, host, prompter, trace, environment}, [this] { ++endCalls; });
    window->Form_Load();
    return window;
  }

  int rowOf(const frmWebUpdate& window, const QString& name) const {
    const auto found = window.Grid()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.first()->row();
  }

  ScratchFolder demo;
  int serverPid = 0;
  AppSettings settings;
  VersionTable versions;
  QtHost host;
  ScriptedPrompter prompter;
  TraceFile trace;
  std::vector<std::vector<std::string>> started;
  int endCalls = 0;
};

// The processes whose command line names `text`.
std::vector<int> processesNaming(const std::string& text) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    const std::string command((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (command.find(text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// When the program ends, the demo's simulated hand control and update server end with it.
TEST(Demo, StopsWhatItStartedWhenTheProgramEnds) {
  ScratchFolder bin, demo;
  for (const char* program : {"hcsim", "Pylorn-next"})
    std::filesystem::create_symlink(std::string(PYLORN_BIN_DIR) + "/" + program, bin.path(program));
  // The program the user closes at once.
  webtest::writeFile(bin.path("Pylorn"), "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(bin.path("Pylorn"), std::filesystem::perms::owner_all);
  const std::string command = "PYLORN_BIN=" + bin.folder().string() + " DEMO_DIR=" + demo.folder().string() +
                              " HCSIM_BAUD=0 " + PYLORN_SOURCE_DIR + "/scripts/demo.sh >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(FileExists(demo.path(".update-server-port"))) << "the server was started";
  EXPECT_EQ(processesNaming(demo.folder().string()), std::vector<int>{})
      << "nothing of the demo is left running";
}

TEST_F(DemoUpdateServer, OffersFirmwareAndTheNewerProgramOnce) {
  const ProgramVersion running = programVersion();
  const std::string newer = std::to_string(running.major) + "." + std::to_string(running.minor + 1) + ".0";

  // First visit: the offer is declined, a firmware file is downloaded.
  prompter.answer(PromptAnswer::No);
  auto window = openWindow();
  ASSERT_FALSE(prompter.prompts().empty());
  EXPECT_NE(prompter.prompts()[0].text.find("Pylorn  v" + newer + "\r\n"), std::string::npos);
  EXPECT_EQ(window->windowTitle().toStdString(),
            "Web Updates [" + settings.DomainName + "/updates/catalogue.txt]");
  const int row = rowOf(*window, "HC_Equatorial_4_10");
  ASSERT_GE(row, 0);
  EXPECT_EQ(window->Grid()->item(row, 3)->text(), QStringLiteral("Remote"));
  EXPECT_EQ(rowOf(*window, "HC_AltAz_1_90"), -1) << "a release marked I is not offered";
  EXPECT_EQ(window->Grid()->item(rowOf(*window, "HC_AltAz_2_05"), 3)->text(), QStringLiteral("Local"));
  // The version table now holds the catalogue's releases, the one marked I included.
  EXPECT_EQ(versions.gVersions.size(), 6u);

  window->Grid()->setCurrentCell(row, 0);
  window->cmdDownload()->click();
  EXPECT_EQ(readFile(demo.path("HC_Equatorial_4_10.bin")).size(), 1048576u);
  EXPECT_NE(readFile(demo.path("HC_Equatorial_4_10.txt")).find("version 4.10"), std::string::npos);
  window->cmdDone()->click();
  EXPECT_EQ(window->FirmwareText(), "HC_Equatorial_4_10");

  // Second visit: the update is accepted, downloaded and its script started.
  prompter.answer(PromptAnswer::Yes);
  window = openWindow();
  EXPECT_EQ(endCalls, 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(readFile(demo.path("$Pylorn")), readFile(std::string(PYLORN_BIN_DIR) + "/Pylorn-next"))
      << "a build that really is the newer version";
  EXPECT_TRUE(FileExists(demo.path("WebUpdate.sh")));

  // Once fetched, the program is no longer offered.
  prompter.clear();
  window = openWindow();
  EXPECT_TRUE(prompter.prompts().empty());
}

}  // namespace
