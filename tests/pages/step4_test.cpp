// The program and verify page under the real frame and controller, offscreen, with a simulated
// hand control on a virtual clock: programming, both verifications, the frame's Cancel button
// at chosen moments, and the page's restoring of itself.
#include "pages/window/step4.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/wizardcontroller.h"
#include "diag/tracefile.h"
#include "engine/history.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "framestub.h"
#include "pages/endnotice.h"
#include "pages/window/pagelook.h"
#include "pages/window/pageprogressview.h"
#include "platform/desktopnotifier.h"
#include "support/scriptedprompter.h"
#include "support/virtualhost.h"
#include "tools/hcsim/sampleimage.h"
#include "tools/hcsim/simulatedhandcontrol.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"

namespace {

const char kCancelQuestion[] =
    "Cancelling Programming at this stage would leave the device in Program mode, "
    "making the firmware unusable until reprogrammed!\r\n\r\n"
    "Are you sure you want to Cancel Programming?";

// The terminate button as the user sees it at one moment.
struct ButtonState {
  std::string caption;
  bool enabled;
  bool operator==(const ButtonState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ButtonState& b) {
  return out << '"' << b.caption << '"' << (b.enabled ? " enabled" : " disabled");
}

// The program with the real controller and frame; pages 1-3 hold places. The hand control has
// release 1A2B ("Alt-Az" 2.05) installed; the file loaded is release 3C4D ("Alt-Az" 2.10).
class ProgramPage : public ::testing::Test {
 protected:
  ProgramPage() {
    state.settings.gComPort = "COM1";
    state.gFirmwareFile = "HC_AltAz_2_10.bin";
    state.versions.gVersions = {{"", "Alt-Az", "1A2B", 2, 5}, {"", "Alt-Az", "3C4D", 2, 10}};
    link.setInstructionsWindow([this] { ++instructionsShown; });
    sim.loadImage(makeSampleImage(0x1A2B, 7));
    file = makeSampleImage(0x3C4D, 2);
    for (uint32_t address = 0; address < file.size(); ++address)
      state.FirmwareImage.set(address, file[address]);
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    const std::vector<PageRegistration> pages = {
        {"One", [](IWizardController& c) { return std::make_unique<PlaceholderPage>(c); }},
        {"Two", [](IWizardController& c) { return std::make_unique<PlaceholderPage>(c); }},
        {"Three", [](IWizardController& c) { return std::make_unique<PlaceholderPage>(c); }},
        {"Four",
         [this](IWizardController& c) {
           auto page = std::make_unique<Step4>(c, state);
           step4 = page.get();
           return page;
         }},
    };
    ControllerServices services;
    services.traceFolder = folder.path().toStdString();
    controller = std::make_unique<CWizardController>(state, prompter, trace, pages, std::move(services));
    controller->window().setEndProgram([] {});
    ASSERT_TRUE(link.openPort("COM1"));
    RefreshHCStatus(state);
    wizard().StepTo(3);
    next();
    ASSERT_EQ(wizard().CurrentStep(), 4);
  }

  CWizard& wizard() { return controller->WizardHandle(); }
  QPushButton* terminate() { return controller->window().buttonWidget(WizardButton::Terminate); }
  ButtonState terminateState() { return {terminate()->text().toStdString(), terminate()->isEnabled()}; }
  void next() { controller->window().buttonWidget(WizardButton::StepFwd)->click(); }
  // The user clicks the frame's terminate button at virtual time `ms`.
  void clickTerminateAt(int64_t ms) {
    host.at(ms, [this] { terminate()->click(); });
  }
  // Runs `action` once, right after the hand control has handled the command `text`.
  void after(const std::string& text, std::function<void()> action) {
    sim.onCommandDone([text, action, done = false](const CommandRecord& record) mutable {
      if (!done && record.text == text) {
        done = true;
        action();
      }
    });
  }
  // Runs `action` once, right after the hand control has received the first program run.
  void afterFirstRun(std::function<void()> action) {
    sim.onCommandDone([action, done = false](const CommandRecord& record) mutable {
      if (!done && record.isRun()) {
        done = true;
        action();
      }
    });
  }
  int sent(const std::string& prefix) const {
    int count = 0;
    for (const CommandRecord& record : sim.log()) count += record.text.rfind(prefix, 0) == 0;
    return count;
  }
  std::string status() const { return step4->txtStatus()->toPlainText().toStdString(); }
  bool flashHoldsTheFile() const {
    for (uint32_t address = 0; address < file.size(); ++address) {
      if ((address & 0x1FFFF) >= 0x10000 && (address & 0x1FFFF) < 0x18000) continue;  // blocks 256-383
      if (sim.flashAt(address) != file[address]) return false;
    }
    return true;
  }
  // The page is idle again: buttons enabled, frame thawed and titled, flags down, progress cleared.
  void expectIdle() {
    EXPECT_TRUE(step4->cmdProgram()->isEnabled());
    EXPECT_TRUE(step4->cmdVerify()->isEnabled());
    EXPECT_TRUE(step4->cmdRefresh()->isEnabled());
    EXPECT_FALSE(wizard().Frozen());
    EXPECT_EQ(wizard().Caption(), frameCaption());
    EXPECT_FALSE(state.flags.gProgramming);
    EXPECT_FALSE(state.flags.gVerifying);
    EXPECT_FALSE(state.flags.gCancelVerify);
    EXPECT_TRUE(step4->lblPacifier()->text().isEmpty());
    EXPECT_EQ(step4->progressBar()->value(), 0);
  }

  // A progress view of programming shown `text` at `fraction`; after `meanwhile`, the line under
  // its bar once its own timer has written `awaited` there (real events, at most 3 s).
  std::string lineUnderTheBar(const std::string& text, double fraction,
                              const std::function<void()>& meanwhile, const std::string& awaited) {
    QLabel label, remaining;
    QProgressBar bar;
    PageProgressView view(label, bar, remaining, wizard(), state, host);
    state.flags.gProgramming = true;
    view.setProgressText(text);
    view.setProgressFraction(fraction);
    meanwhile();
    QElapsedTimer clock;
    clock.start();
    while (remaining.text().toStdString() != awaited && clock.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    state.flags = {};
    return remaining.text().toStdString();
  }

  QTemporaryDir folder;
  VirtualHost host;
  SimulatedHandControl sim{host};
  ScriptedPrompter prompter{"Pylorn"};
  HandControlLink link{sim, host};
  ProgramState state{link, prompter};
  TraceFile trace;
  std::vector<uint8_t> file;
  int instructionsShown = 0;
  std::unique_ptr<CWizardController> controller;
  Step4* step4 = nullptr;
};

TEST_F(ProgramPage, ShowsTheFileAndStatusAndClearsAnEarlierRun) {
  EXPECT_EQ(step4->Label1()->text(), shownText(Step4::kInstructions));
  EXPECT_EQ(step4->lblFirmware()->text(), QStringLiteral("Filename: HC_AltAz_2_10.bin"));
  EXPECT_NE(status().find("Version: 2.05"), std::string::npos) << status();
  step4->lblPacifier()->setText(QStringLiteral("Programming Hand Control : 37%"));
  step4->progressBar()->setValue(370);
  wizard().StepTo(3);
  next();
  EXPECT_TRUE(step4->lblPacifier()->text().isEmpty());
  EXPECT_EQ(step4->progressBar()->value(), 0);
}

TEST_F(ProgramPage, ButtonCaptionsAreShownWhole) {
  for (QPushButton* button : {step4->cmdProgram(), step4->cmdVerify(), step4->cmdRefresh()}) {
    EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
  }
}

// A name as the file system holds it (UTF-8 here) reads the same on the label and in the report.
TEST_F(ProgramPage, AFileNameBeyondAsciiReadsTheSameEverywhere) {
  state.gFirmwareFile =
      "Mondfl\xC3\xA4"
      "che-\xC3\xA9t\xC3\xA9.bin";
  const QString name = QString::fromUtf8(state.gFirmwareFile.c_str());
  wizard().StepTo(3);
  next();
  EXPECT_EQ(step4->lblFirmware()->text(), QStringLiteral("Filename: ") + name);
  EXPECT_TRUE(step4->txtStatus()->toPlainText().contains(QStringLiteral("File: ") + name)) << status();
}

TEST_F(ProgramPage, ProgrammingShowsProgressThenCompleteAndTheNewVersion) {
  std::vector<std::string> during;
  afterFirstRun([&] {
    during = {step4->lblPacifier()->text().toStdString(), wizard().Caption(),
              terminate()->text().toStdString()};
    const std::string prefix = "Programming Hand Control : ";
    ASSERT_EQ(during[0].rfind(prefix, 0), 0u) << during[0];
    const int percent = std::stoi(during[0].substr(prefix.size()));
    EXPECT_EQ(during[0], prefix + std::to_string(percent) + "%");
    EXPECT_EQ(during[1], "HC " + std::to_string(percent) + "%");
    EXPECT_NEAR(step4->progressBar()->value(), percent * 10, 5) << "the bar in thousandths";
    EXPECT_TRUE(wizard().Frozen());
    EXPECT_FALSE(step4->cmdProgram()->isEnabled());
    EXPECT_TRUE(terminate()->isEnabled()) << "Cancel stays usable on the program page";
  });
  prompter.onShow(
      [&](const Prompt&) { EXPECT_NE(status().find("Version: 2.10"), std::string::npos) << status(); });
  step4->cmdProgram()->click();

  ASSERT_EQ(during.size(), 3u) << "the page was programmed in runs";
  EXPECT_EQ(during[2], "Cancel");
  ASSERT_EQ(prompter.prompts().size(), 1u);
  EXPECT_EQ(prompter.last().text, Step4::kProgrammingComplete);
  EXPECT_EQ(prompter.last().icon, PromptIcon::Information);
  EXPECT_TRUE(flashHoldsTheFile());
  EXPECT_NE(status().find("Version: 2.10"), std::string::npos) << status();
  EXPECT_EQ(terminateState(), (ButtonState{"Finish", true}));
  expectIdle();
}

TEST_F(ProgramPage, PingFailureShowsOnlyTheInstructions) {
  const std::string before = status();
  sim.silence();
  step4->cmdProgram()->click();
  EXPECT_EQ(instructionsShown, 1);
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(status(), before);
  EXPECT_EQ(sent("@@5"), 0);
  expectIdle();
}

TEST_F(ProgramPage, CancelDuringEraseTakesEffectAtTheFirstCheck) {
  clickTerminateAt(1000);  // the erase takes 3000 ms
  std::vector<ButtonState> atPrompts;
  std::string lastCommandAtQuestion;
  int64_t questionAt = -1;
  prompter.onShow([&](const Prompt& prompt) {
    atPrompts.push_back(terminateState());
    if (prompt.text == kCancelQuestion) {
      lastCommandAtQuestion = sim.log().back().text;
      questionAt = host.tickCount();
    }
  });
  prompter.answer(PromptAnswer::Yes);
  step4->cmdProgram()->click();

  EXPECT_EQ(prompter.texts(), (std::vector<std::string>{kCancelQuestion, "Programming cancelled by user"}));
  EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Critical);
  EXPECT_EQ(atPrompts.front(), (ButtonState{"Wait...", false})) << "the click only asked to cancel";
  EXPECT_EQ(lastCommandAtQuestion, "@@101XXXXXX") << "after the erase and the first page select";
  EXPECT_GE(questionAt, 3000);
  EXPECT_EQ(sent("@@2"), 0);
  EXPECT_EQ(terminateState(), (ButtonState{"Finish", true}));
  expectIdle();
}

TEST_F(ProgramPage, DecliningToCancelRestoresTheButtonAndProgrammingGoesOn) {
  clickTerminateAt(1000);
  std::vector<ButtonState> atFirstRun;
  afterFirstRun([&] { atFirstRun.push_back(terminateState()); });
  prompter.answer(PromptAnswer::No);
  step4->cmdProgram()->click();

  EXPECT_EQ(atFirstRun, std::vector<ButtonState>{(ButtonState{"Cancel", true})});
  EXPECT_EQ(prompter.texts(), (std::vector<std::string>{kCancelQuestion, Step4::kProgrammingComplete}));
  EXPECT_TRUE(flashHoldsTheFile());
  expectIdle();
}

TEST_F(ProgramPage, CancelDuringVerificationDisablesTheButtonAndStops) {
  state.settings.gQueryVerify = true;  // QUERYVERIFY = True: "Fast Verify Only?" is asked
  sim.loadImage(file);
  sim.paceWrites();
  sim.paceReplies();  // each block sum takes its time on the line
  clickTerminateAt(500);
  std::vector<ButtonState> atStop;
  prompter.onShow([&](const Prompt& prompt) {
    if (prompt.text == "Verify cancelled by user") atStop.push_back(terminateState());
  });
  prompter.answer(PromptAnswer::Yes);  // fast
  step4->cmdVerify()->click();

  EXPECT_EQ(prompter.texts(), (std::vector<std::string>{"Fast Verify Only?", "Verify cancelled by user"}));
  EXPECT_EQ(atStop, std::vector<ButtonState>{(ButtonState{"Cancel", false})});
  EXPECT_GT(sent("@@8"), 0);
  EXPECT_LT(sent("@@8"), 384);
  EXPECT_EQ(terminateState(), (ButtonState{"Finish", true}));
  expectIdle();
}

TEST_F(ProgramPage, VerifyModeChoosesTheStrength) {
  struct Row {
    const char* name;
    bool queryVerify;
    std::optional<PromptAnswer> answer;
    int sums;
    int reads;
    bool identical;
  };
  const std::vector<Row> rows = {
      {"Yes: fast", true, PromptAnswer::Yes, 1, 0, true},
      {"No: full", true, PromptAnswer::No, 0, 1, true},
      {"Cancel: nothing", true, PromptAnswer::Cancel, 0, 0, false},
      {"not asked: full", false, std::nullopt, 0, 1, true},
  };
  sim.loadImage(file);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    prompter.clear();
    const size_t before = sim.log().size();
    const std::string caption = terminate()->text().toStdString();
    state.settings.gQueryVerify = row.queryVerify;
    if (row.answer) prompter.answer(*row.answer);
    step4->cmdVerify()->click();

    std::vector<std::string> texts;
    if (row.queryVerify) texts.push_back("Fast Verify Only?");
    if (row.identical) texts.push_back(Step4::kContentsIdentical);
    EXPECT_EQ(prompter.texts(), texts);
    if (row.queryVerify) {
      EXPECT_EQ(prompter.prompts()[0].title, "Verify Mode:");
      EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::None);
      EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::YesNoCancel);
    }
    int sums = 0, reads = 0;
    for (size_t i = before; i < sim.log().size(); ++i) {
      sums += sim.log()[i].text.rfind("@@8", 0) == 0;
      reads += sim.log()[i].text.rfind("@@6", 0) == 0;
    }
    EXPECT_EQ(sums > 0, row.sums > 0);
    EXPECT_EQ(reads > 0, row.reads > 0);
    if (!row.answer || *row.answer != PromptAnswer::Cancel) continue;
    EXPECT_EQ(sim.log().size(), before + 1) << "only the ping";
    EXPECT_EQ(terminate()->text().toStdString(), caption);
    expectIdle();
  }
}

TEST_F(ProgramPage, DifferencesPassedOverAreNotAnnouncedAsSuccess) {
  state.settings.gQueryVerify = true;  // QUERYVERIFY = True: "Fast Verify Only?" is asked
  sim.loadImage(file);
  sim.corruptBlock(0x0000);
  prompter.answer(PromptAnswer::Yes);  // fast
  prompter.answer(PromptAnswer::Yes);  // continue past the difference
  step4->cmdVerify()->click();
  EXPECT_EQ(prompter.texts(),
            (std::vector<std::string>{"Fast Verify Only?",
                                      "Found Difference at Bank: 0, Block: 0\r\n\r\nContinue?"}));

  prompter.clear();
  step4->cmdProgram()->click();  // the corrupted block stays different after programming
  EXPECT_EQ(prompter.texts(),
            std::vector<std::string>{"Found Difference at Bank: 0, Block: 0\r\n\r\nContinue?"});
  expectIdle();
}

// "Programming Complete" means the verify phase compared every block and found each the same.
TEST_F(ProgramPage, AVerifyPhaseThatDidNotFinishIsNotAnnouncedAsComplete) {
  struct Row {
    const char* name;
    std::function<void()> atFirstSum;  // what happens once the first block sum was asked for
    std::vector<PromptAnswer> answers;
    std::vector<std::string> texts;
  };
  const std::string readError = "Error Verifying Data at Bank: 0, Block: 1";
  const std::vector<Row> rows = {
      {"block sums never come back, read failure cancelled",
       [this] { sim.silence(); },
       {PromptAnswer::Cancel},
       {readError, "Verify Cancelled by User"}},
      {"Cancel clicked during the verify phase",
       [this] { terminate()->click(); },
       {},
       {"Verify cancelled by user"}},
      {"the line goes away during the verify phase",
       [this] { sim.hangUpAfterCommands(0); },
       {},
       {HandControlLink::kLinkLostMessage}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    prompter.clear();
    sim.clearFaults();
    sim.plugBackIn();
    ASSERT_TRUE(link.reopenIfLost());
    after(
        "@@80000"
        "01XX",
        row.atFirstSum);
    for (PromptAnswer answer : row.answers) prompter.answer(answer);
    step4->cmdProgram()->click();

    EXPECT_EQ(prompter.texts(), row.texts);
    EXPECT_EQ(terminateState(), (ButtonState{"Finish", true}));
    expectIdle();
  }
}

TEST_F(ProgramPage, ALostLineEndsProgrammingAtOnceWithOneMessage) {
  int64_t messageAt = -1, lostAt = -1;
  sim.onCommandDone([&, done = false](const CommandRecord& record) mutable {
    if (done || !record.isRun()) return;
    done = true;
    sim.hangUpAfterCommands(0);
    lostAt = host.tickCount();
  });
  prompter.onShow([&](const Prompt&) { messageAt = host.tickCount(); });
  step4->cmdProgram()->click();

  ASSERT_EQ(prompter.prompts().size(), 1u) << "no retry question for a line that is gone";
  EXPECT_EQ(prompter.last().text.rfind(HandControlLink::kLinkLostMessage, 0), 0u) << prompter.last().text;
  EXPECT_NE(prompter.last().text.find("program it again"), std::string::npos);
  EXPECT_LT(messageAt - lostAt, 2000) << "noticed within two seconds";
  EXPECT_NE(status().find("Version: Unknown"), std::string::npos) << status();
  expectIdle();

  // Clicked again while still unplugged: the port is named, not the programming mode.
  prompter.clear();
  step4->cmdProgram()->click();
  ASSERT_EQ(prompter.prompts().size(), 1u);
  EXPECT_EQ(prompter.last().text.rfind("Error Opening COM Port\r\n\r\n", 0), 0u) << prompter.last().text;
  EXPECT_EQ(instructionsShown, 0);
  expectIdle();

  // The adapter is plugged back in: the next click opens the port again and programs.
  sim.plugBackIn();
  sim.onCommandDone({});
  prompter.clear();
  step4->cmdProgram()->click();
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{Step4::kProgrammingComplete});
  EXPECT_TRUE(flashHoldsTheFile());
}

// With BACKUPFIRST on, the firmware on the hand control can be kept before it is erased.
TEST_F(ProgramPage, BackupFirstKeepsTheOldFirmwareBeforeAnythingIsErased) {
  state.folder = folder.path().toStdString();
  state.settings.gBackupFirst = true;
  const std::vector<uint8_t> old = makeSampleImage(0x1A2B, 7);
  struct Row {
    const char* name;
    PromptAnswer answer;
    bool backup;
    bool programmed;
  };
  const Row rows[] = {
      {"Cancel: nothing happens", PromptAnswer::Cancel, false, false},
      {"No: programmed without a copy", PromptAnswer::No, false, true},
      {"Yes: copied, then programmed", PromptAnswer::Yes, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim.loadImage(old);
    prompter.clear();
    const size_t before = sim.log().size();
    prompter.answer(row.answer);
    step4->cmdProgram()->click();

    ASSERT_FALSE(prompter.prompts().empty());
    EXPECT_EQ(prompter.prompts()[0].text, Step4::kBackupQuestion);
    EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::YesNoCancel);
    const QStringList backups = QDir(folder.path()).entryList({"Backup-1A2B-*.bin"});
    EXPECT_EQ(backups.size(), row.backup ? 1 : 0);
    EXPECT_EQ(flashHoldsTheFile(), row.programmed);
    if (!row.programmed) {
      EXPECT_EQ(sim.log().size(), before + 1) << "only the ping";
    }
    expectIdle();
    if (!row.backup) continue;
    // The copy holds what the hand control held, and was taken before the erase.
    QFile copy(folder.path() + "/" + backups[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(old.size()));
    for (uint32_t at = 0; at < old.size(); ++at) {
      if ((at & 0x1FFFF) >= 0x10000 && (at & 0x1FFFF) < 0x18000) continue;  // blocks 256-383
      ASSERT_EQ(static_cast<uint8_t>(bytes[at]), old[at]) << at;
    }
    EXPECT_TRUE(QFile::exists(folder.path() + "/" + backups[0].chopped(4) + ".txt"));
    EXPECT_EQ(prompter.texts()[1],
              "The hand control's firmware was saved as " + backups[0].toStdString() + ".");
    EXPECT_EQ(prompter.texts()[2], Step4::kProgrammingComplete);
  }
  EXPECT_NE(status().find("Last operation here:"), std::string::npos) << status();
  EXPECT_NE(status().find("Programming Complete"), std::string::npos) << status();
}

// While programming runs, the line under the bar tells the time left; a Cancel click that waits
// for the end of the run says so; afterwards the line keeps what the operation came to.
TEST_F(ProgramPage, TheLineUnderTheBarTellsTimeLeftAPendingCancelAndTheResult) {
  sim.paceWrites();
  sim.paceReplies();
  auto line = [this] { return step4->lblResult()->text().toStdString(); };
  std::string whileStopping, timeLeft;
  clickTerminateAt(4'000);  // in the first run (the erase takes 3 s)
  host.at(4'500, [&] { whileStopping = line(); });
  for (int64_t at = 8'000; at <= 20'000; at += 1'000) {
    host.at(at, [&] {
      if (timeLeft.empty() && line().rfind("About ", 0) == 0) timeLeft = line();
    });
  }
  prompter.answer(PromptAnswer::No);  // go on after all
  step4->cmdProgram()->click();

  EXPECT_EQ(whileStopping, PageProgressView::kStopping);
  EXPECT_EQ(timeLeft.rfind("About ", 0), 0u) << timeLeft;
  EXPECT_NE(timeLeft.find(" s left"), std::string::npos) << timeLeft;
  const std::string result = line();
  EXPECT_EQ(result.rfind("Programmed and checked at ", 0), 0u) << result;
  expectIdle();
  EXPECT_EQ(line(), result) << "it stays readable";
}

// The CSUM's block goes first, so a hand control whose programming was stopped reports the new
// release; the status report says above it that its firmware is incomplete.
TEST_F(ProgramPage, AStoppedRunIsReportedAboveTheIdentityUntilProgrammedWhole) {
  state.folder = folder.path().toStdString();
  afterFirstRun([this] { terminate()->click(); });
  prompter.answer(PromptAnswer::Yes);  // cancel
  step4->cmdProgram()->click();
  EXPECT_NE(status().find("Hand Control\nFirmware incomplete: the last programming stopped at "),
            std::string::npos)
      << status();
  EXPECT_NE(status().find(". Program it again.\nVersion: "), std::string::npos) << status();

  step4->cmdRefresh()->click();
  EXPECT_NE(status().find("Firmware incomplete"), std::string::npos) << "the history remembers";

  prompter.clear();
  sim.onCommandDone({});
  step4->cmdProgram()->click();
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{Step4::kProgrammingComplete});
  EXPECT_EQ(status().find("Firmware incomplete"), std::string::npos) << status();
}

// A refresh that got no answer leaves the CSUM read before: the history must not give it as
// what the hand control held.
TEST_F(ProgramPage, TheHistoryKeepsNoIdentityFromAnEarlierAnswer) {
  state.folder = folder.path().toStdString();
  sim.silence();
  step4->cmdRefresh()->click();
  ASSERT_NE(status().find("No answer from the hand control."), std::string::npos) << status();
  sim.silence(false);
  step4->cmdProgram()->click();
  const std::vector<std::string> lines = historyLines(state.folder);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("| unknown release CSUM unknown | program "), std::string::npos) << lines[0];
}

// The result line is read after the run: every word of it must be on the page.
TEST_F(ProgramPage, TheResultLineIsShownWhole) {
  auto shownWhole = [](const QLabel* label) {
    const QRect room = label->contentsRect();
    const QRect needed = QFontMetrics(label->font())
                             .boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, label->text());
    return label->parentWidget()->rect().contains(label->geometry()) && needed.width() <= room.width() &&
           needed.height() <= room.height();
  };
  afterFirstRun([this] { terminate()->click(); });
  prompter.answer(PromptAnswer::Yes);  // cancel
  step4->cmdProgram()->click();
  sim.onCommandDone({});
  EXPECT_EQ(step4->lblResult()->text().toStdString().rfind("Stopped at ", 0), 0u);
  EXPECT_TRUE(shownWhole(step4->lblResult())) << step4->lblResult()->text().toStdString();

  sim.flipOnWrite(0x100);
  sim.flipOnWrite(0x200);
  prompter.answer(PromptAnswer::Yes);  // continue past the differences
  prompter.answer(PromptAnswer::Yes);
  step4->cmdProgram()->click();
  EXPECT_NE(step4->lblResult()->text().toStdString().find("2 blocks differ: program it again."),
            std::string::npos);
  EXPECT_TRUE(shownWhole(step4->lblResult())) << step4->lblResult()->text().toStdString();
  EXPECT_FALSE(step4->lblResult()->geometry().intersects(step4->txtStatus()->geometry()));
}

// While a run is on the line no progress point comes for half a minute: a Cancel click must
// show at once what it will do, without waiting for the next one.
TEST_F(ProgramPage, APendingCancelShowsWhileARunIsOnTheLine) {
  // Clicked; the run's acknowledgement is still awaited.
  EXPECT_EQ(lineUnderTheBar(
                "Programming Hand Control : 37%", 0.37, [this] { state.flags.gCancelProgram = true; },
                PageProgressView::kStopping),
            PageProgressView::kStopping);
}

// The erase caption says "(9 secs)" whatever the erase takes; the line under the bar says how
// long it has taken so far.
TEST_F(ProgramPage, TheLineUnderTheBarCountsTheErase) {
  // A slow erase: no progress point comes meanwhile.
  EXPECT_EQ(lineUnderTheBar(
                "Erasing Flash Memory ... please wait (9 secs) : 0%", 0, [this] { host.advance(12'000); },
                PageProgressView::erasingText(12)),
            "Erasing for 12 s; a hand control may take up to 20 s.");
}

TEST(ProgramPageResult, SaysWhatTheLastOperationCameTo) {
  auto program = [](WriteEnd write, VerifyEnd verify, std::vector<uint32_t> differing = {}) {
    OperationResult r;
    r.kind = OperationResult::Kind::Program;
    r.write = write;
    r.comparison.end = verify;
    r.comparison.differingBlocks = std::move(differing);
    return r;
  };
  OperationResult verified;
  verified.kind = OperationResult::Kind::FullVerify;
  verified.comparison.end = VerifyEnd::Completed;
  OperationResult different = verified;
  different.comparison.differingBlocks = {0x100, 0x200};
  OperationResult stopped = verified;
  stopped.comparison.end = VerifyEnd::CancelledByButton;
  const std::vector<std::pair<OperationResult, std::string>> rows = {
      {program(WriteEnd::Written, VerifyEnd::Completed), "Programmed and checked at 21:14."},
      {program(WriteEnd::CancelledByUser, VerifyEnd::NotRun),
       "Stopped at 21:14: the hand control must be programmed again."},
      {program(WriteEnd::Written, VerifyEnd::Completed, {0x100}),
       "Programmed at 21:14, but 1 block differs: program it again."},
      {program(WriteEnd::Written, VerifyEnd::StoppedByUser),
       "Programmed at 21:14; the check did not finish: verify it."},
      {verified, "Checked at 21:14: the same as the file."},
      {different, "Checked at 21:14: 2 blocks differ from the file."},
      {stopped, "The check stopped at 21:14 before it was finished."},
  };
  for (const auto& [result, line] : rows) EXPECT_EQ(resultLine(result, "21:14"), line);
}

TEST_F(ProgramPage, RefreshStatusQueriesTheHandControlAgain) {
  sim.loadImage(file);
  EXPECT_NE(status().find("Version: 2.05"), std::string::npos);
  step4->cmdRefresh()->click();
  EXPECT_NE(status().find("Hand Control\nVersion: 2.10"), std::string::npos) << status();
  EXPECT_EQ(sent("@@3"), 2);
  expectIdle();
}

}  // namespace

// Records the desktop notifications the page sends.
class RecordingNotifier : public DesktopNotifier {
 public:
  void notify(const std::string& summary, const std::string& body) override {
    notices.push_back(summary + ": " + body);
  }
  std::vector<std::string> notices;
};

// A long operation that ends while the window is behind another tells the desktop how it ended;
// a short one, or one watched to its end, does not.
TEST_F(ProgramPage, ALongOperationEndingBehindAnotherWindowIsAnnouncedOnTheDesktop) {
  RecordingNotifier notifier;
  state.notifier = &notifier;
  state.settings.gQueryVerify = false;  // every block read back: minutes at the line's speed
  QWidget elsewhere;                    // another program's window
  elsewhere.resize(100, 100);
  elsewhere.show();
  QWidget& frame = controller->window();
  frame.show();
  struct Row {
    const char* name;
    QPushButton* button;
    bool paced;  // at the line's speed
    QWidget* inFront;
    bool notified;
  };
  const std::vector<Row> rows = {
      {"long, window behind", step4->cmdVerify(), true, &elsewhere, true},
      {"long, window in front", step4->cmdVerify(), true, &frame, false},
      {"short, window behind", step4->cmdProgram(), false, &elsewhere, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    notifier.notices.clear();
    sim.loadImage(file);
    sim.paceWrites(row.paced);
    sim.paceReplies(row.paced);
    row.inFront->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(row.inFront->isActiveWindow());
    prompter.answer(PromptAnswer::OK);
    const int64_t start = host.tickCount();

    row.button->click();

    ASSERT_EQ(host.tickCount() - start > 60'000, row.paced)
        << "the operation took " << host.tickCount() - start;
    const std::string line = step4->lblResult()->text().toStdString();
    EXPECT_EQ(notifier.notices,
              row.notified ? std::vector<std::string>{"Pylorn: " + line} : std::vector<std::string>{});
  }
}
