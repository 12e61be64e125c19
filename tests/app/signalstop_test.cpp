// SIGTERM, SIGHUP and Ctrl+C in the window program. During programming they are taken like the
// Cancel button, without its question, on the real serial code and the real program page against
// hcsim on a pseudo-terminal; idle, the real program ends cleanly with its settings saved.
#include "app/signalstop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/wizardcontroller.h"
#include "diag/tracefile.h"
#include "engine/history.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "pages/window/step4.h"
#include "platform/interrupts.h"
#include "platform/qt/interruptwatch.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "support/childprocess.h"
#include "support/hcsimprocess.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"

namespace {

namespace fs = std::filesystem;

class EmptyPage : public WizardPageWidget {
 public:
  explicit EmptyPage(IWizardController& controller) : WizardPageWidget(controller) { setFixedSize(299, 182); }
  void BeforePageShow(CWizard&, int) override {}
  void BeforePageHide(CWizard&, int, bool&) override {}
};

// The program page under the real controller, on hcsim's pseudo-terminal through the real serial
// port, with the signals armed as main() arms them.
class WindowSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    image = hcsim.makeImage("1234");
    ASSERT_FALSE(image.empty());
    // Slow enough that the signal lands while the first run of blocks is on the line.
    ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "5000"}));
    state.folder = hcsim.folder();
    state.settings.gComPort = hcsim.port();
    state.versions.gVersions = {{"", "GT", "1234", 4, 6}};
    ASSERT_EQ(state.FirmwareImage.LoadFirmwareFile(image), kFirmwareLoaded);
    state.gFirmwareFile = fs::path(image).filename().string();

    // Only the program page matters here.
    std::vector<PageRegistration> pages;
    for (const char* key : {"One", "Two", "Three"})
      pages.push_back({key, [](IWizardController& c) { return std::make_unique<EmptyPage>(c); }});
    pages.push_back({"Four", [this](IWizardController& c) {
                       auto page = std::make_unique<Step4>(c, state);
                       step4 = page.get();
                       return page;
                     }});
    ControllerServices services;
    services.traceFolder = hcsim.folder();
    controller = std::make_unique<CWizardController>(state, prompter, trace, pages, std::move(services));
    controller->window().setEndProgram([] {});
    ASSERT_TRUE(link.openPort(state.settings.gComPort));
    RefreshHCStatus(state);
    controller->WizardHandle().StepTo(4);

    SignalStop::Services stop;
    stop.tell = [this](const std::string& text) { told.push_back(text); };
    stop.stopAsking = [this] { ++askingStopped; };
    stop.end = [this] {
      ++ends;
      frozenAtTheEnd = controller->WizardHandle().Frozen();
      historyAtTheEnd = historyLines(hcsim.folder()).size();
    };
    signalStop = std::make_unique<SignalStop>(*controller, state.flags, std::move(stop));
    interrupts.setHandler([this](int signal) { signalStop->onSignal(signal); });
    armInterrupts();
  }
  void TearDown() override { disarmInterrupts(); }

  // Sends `signal` to this process once the first run of blocks is on its way.
  void signalDuringTheFirstRun(int signal) {
    auto* watch = new QTimer(&controller->window());
    QObject::connect(watch, &QTimer::timeout, [this, watch, signal] {
      const std::vector<std::string> commands = hcsim.loggedCommands();
      if (std::none_of(commands.begin(), commands.end(),
                       [](const std::string& c) { return c.rfind("@@2", 0) == 0; }))
        return;
      watch->stop();
      ::kill(::getpid(), signal);
    });
    watch->start(5);
  }
  // Lets the event loop run until the program has ended, for up to `ms` milliseconds.
  void runUntilEnded(int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (ends == 0 && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  size_t sent(const std::string& prefix) const {
    const std::vector<std::string> commands = hcsim.loggedCommands();
    return std::count_if(commands.begin(), commands.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }

  HcsimProcess hcsim{"windowsignal"};
  std::string image;
  QtHost host;
  QtSerialPort port;
  ScriptedPrompter prompter{"Pylorn"};
  HandControlLink link{port, host};
  ProgramState state{link, prompter};
  TraceFile trace;
  std::unique_ptr<CWizardController> controller;
  Step4* step4 = nullptr;
  InterruptWatch interrupts;
  std::unique_ptr<SignalStop> signalStop;
  std::vector<std::string> told;
  int askingStopped = 0;
  int ends = 0;
  bool frozenAtTheEnd = false;
  size_t historyAtTheEnd = 0;
};

class WindowSignalDuringProgramming : public WindowSignal, public ::testing::WithParamInterface<int> {};

TEST_P(WindowSignalDuringProgramming, StopsAtTheNextRunWritesTheHistoryAndEnds) {
  const int signal = GetParam();
  signalDuringTheFirstRun(signal);
  step4->cmdProgram()->click();
  EXPECT_EQ(askingStopped, 1) << "no box waits for a user who may be gone";
  EXPECT_TRUE(prompter.prompts().empty()) << prompter.texts().front();
  ASSERT_EQ(told.size(), 1u);
  const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGHUP";
  EXPECT_EQ(told[0].rfind(name + ": programming stops before its next run of blocks.", 0), 0u) << told[0];

  // The run on the line was finished; nothing after it, and the history says why.
  EXPECT_GE(sent("@@2"), 1u);
  EXPECT_EQ(sent("@@8"), 0u);
  const std::vector<std::string> history = historyLines(hcsim.folder());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(historyFields(history[0]).at(4), "Stopped by a signal during the runs: program it again");
  EXPECT_FALSE(fs::exists(hcsim.path("journal.txt")));

  // The end may come as the page lets the frame go, never while it still works on the line.
  runUntilEnded();
  EXPECT_EQ(ends, 1) << "the program ends once the page is done";
  EXPECT_FALSE(frozenAtTheEnd);
  EXPECT_EQ(historyAtTheEnd, 1u) << "the history line was written before the end";
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalDuringProgramming, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(WindowSignal, IdleTheProgramEndsAtOnce) {
  ::kill(::getpid(), SIGTERM);
  runUntilEnded();
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(historyLines(hcsim.folder()).size(), 0u);
}

// The real program, idle under offscreen: SIGTERM ends it with status 0 after it saved its
// settings, as after Exit.
TEST(WindowProgram, SigtermWhileIdleEndsCleanlyWithTheSettingsSaved) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchFolder program("program");
    fs::copy_file(std::string(PYLORN_BIN_DIR) + "/Pylorn", program.path("Pylorn"));
    // A key the program writes back in its own spelling once it saves its settings.
    std::ofstream(program.path("Pylorn.ini"), std::ios::binary) << "[PYLORN]\r\ncomport=COM7\r\n";
    // Started in its folder, where the controller creates the trace file once signals are armed.
    const fs::path before = fs::current_path();
    fs::current_path(program.folder());
    ChildProcess pylorn;
    ASSERT_TRUE(pylorn.start({program.path("Pylorn"), "-platform", "offscreen"}));
    fs::current_path(before);
    ASSERT_TRUE(waitForFile(program.path("debugexe.txt")));
    pylorn.signal(signal);
    EXPECT_EQ(pylorn.wait(), 0);
    const std::string settings = readFileText(program.path("Pylorn.ini"));
    EXPECT_NE(settings.find("COMport      = COM7"), std::string::npos) << settings;
  }
}

}  // namespace
