// The controller: start-up, help topics, and every close request, with the real frame offscreen.
#include "app/wizardcontroller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>

#include "diag/tracefile.h"
#include "engine/programstate.h"
#include "pages/window/step1.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"

namespace {

// The exact text of the exit question, compared character for character with what the scripted
// prompter was shown.
const char kExitQuestion[] = "Are you sure you want to Exit the program?";

// A page with nothing on it, so the tests can step through pages two to four without their real
// contents; its show and hide hooks do nothing and never veto the hide.
class BlankPage : public WizardPageWidget {
 public:
  explicit BlankPage(IWizardController& controller) : WizardPageWidget(controller) { setFixedSize(299, 182); }
  void BeforePageShow(CWizard&, int) override {}
  void BeforePageHide(CWizard&, int, bool&) override {}
};

// sendEvent delivers both events before it returns, so the key's effect can be checked straight
// after without running the event loop.
void pressAndRelease(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(to, &release);
}

// The program as main() builds it, with four pages, a scripted prompter and a trace folder of its own.
struct RunningWizard {
  RunningWizard() {
    // The pages are built in registration order, so step 1 is the real welcome page and steps 2 to
    // 4 are blank.
    const std::vector<PageRegistration> pages = {
        {"One", [](IWizardController& c) { return std::make_unique<Step1>(c); }},
        {"Two", [](IWizardController& c) { return std::make_unique<BlankPage>(c); }},
        {"Three", [](IWizardController& c) { return std::make_unique<BlankPage>(c); }},
        {"Four", [](IWizardController& c) { return std::make_unique<BlankPage>(c); }},
    };
    ControllerServices services;
    // Help and shutdown are recorded instead of carried out, so tests can count them; ending the
    // program is replaced the same way below.
    services.showHelp = [this](const std::string& topic) { helpTopics.push_back(topic); };
    services.appShutdown = [this] { ++shutdowns; };
    services.traceFolder = folder.folder().string();
    controller = std::make_unique<CWizardController>(state, prompter, trace, pages, std::move(services));
    controller->window().setEndProgram([this] { ++ends; });
  }
  virtual ~RunningWizard() = default;

  CWizard& wizard() { return controller->WizardHandle(); }
  QPushButton* button(WizardButton which) { return controller->window().buttonWidget(which); }
  QString tracePath() const { return QString::fromStdString(folder.path("debugexe.txt")); }
  // True while the trace file still takes lines.
  bool traceOpen() {
    // Debug logging is switched on so the probe line is written at all; the probe itself grows the
    // file, so call this only after any check of the file's size.
    trace.SetDebugEnabled(true);
    const qint64 before = QFileInfo(tracePath()).size();
    trace.DebugLog("probe");
    return QFileInfo(tracePath()).size() > before;
  }

  // Declared before the controller, which is built in the constructor body from these members and,
  // being declared last, is destroyed first while they still exist.
  ScratchFolder folder{"controller"};
  ProgramState state;
  ScriptedPrompter prompter{"Pylorn"};
  TraceFile trace;
  std::vector<std::string> helpTopics;
  int shutdowns = 0;
  int ends = 0;
  std::unique_ptr<CWizardController> controller;
};

// Joins the gtest fixture with the running program so test bodies reach its members directly.
class ControllerTest : public ::testing::Test, public RunningWizard {};

TEST_F(ControllerTest, StartShowsTheWelcomePageAndCreatesAnEmptyTraceFile) {
  EXPECT_TRUE(controller->window().isVisible());
  EXPECT_EQ(wizard().CurrentStep(), 1);
  EXPECT_EQ(wizard().StepCount(), 4);
  EXPECT_TRUE(dynamic_cast<Step1*>(wizard().PageHandle("One"))->isVisible());
  EXPECT_FALSE(button(WizardButton::StepBack)->isEnabled());
  EXPECT_TRUE(button(WizardButton::StepFwd)->isDefault());
  EXPECT_EQ(button(WizardButton::Terminate)->text(), QStringLiteral("Exit"));
  ASSERT_TRUE(QFile::exists(tracePath()));
  EXPECT_EQ(QFileInfo(tracePath()).size(), 0);
  EXPECT_TRUE(prompter.prompts().empty());
}

// Each row gets a fresh program; row "idle, No" asks the question, keeps the program (cancel stays
// true) and the trace open, while both busy rows ask nothing and only raise the cancel flag of the
// work that wins.
TEST(Controller, OnCancelDecidesByWhatTheEngineIsDoing) {
  struct Row {
    const char* name;
    bool programming;
    bool verifying;
    std::optional<PromptAnswer> answer;  // the user's answer when the question is asked
    bool cancel;
    QString caption;
    bool terminateEnabled;
    bool cancelProgram;
    bool cancelVerify;
    bool traceStaysOpen;
  };
  const std::vector<Row> rows = {
      {"idle, Yes", false, false, PromptAnswer::Yes, false, "Exit", true, false, false, false},
      {"idle, No", false, false, PromptAnswer::No, true, "Exit", true, false, false, true},
      {"programming", true, false, std::nullopt, true, "Wait...", false, true, false, true},
      {"verifying", false, true, std::nullopt, true, "Exit", false, false, true, true},
      {"programming wins over verifying", true, true, std::nullopt, true, "Wait...", false, true, false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunningWizard w;
    auto& state = w.state;
    auto& prompter = w.prompter;
    state.flags.gProgramming = row.programming;
    state.flags.gVerifying = row.verifying;
    // An answer is queued only for rows that expect the question, since busy rows must show
    // nothing.
    if (row.answer) prompter.answer(*row.answer);
    // Starts opposite to the expected result, so the check below fails if OnCancel leaves it
    // untouched.
    bool cancel = !row.cancel;
    w.controller->OnCancel(cancel);
    EXPECT_EQ(cancel, row.cancel);
    if (row.answer) {
      ASSERT_EQ(prompter.prompts().size(), 1u);
      const Prompt& asked = prompter.last();
      EXPECT_EQ(asked.text, kExitQuestion);
      EXPECT_EQ(asked.icon, PromptIcon::Question);
      EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
      EXPECT_EQ(asked.defaultButton, PromptAnswer::Yes);
      EXPECT_TRUE(asked.escapeAnswersNo) << "Escape keeps the program, as No does";
      EXPECT_EQ(asked.title, "Pylorn");
    } else {
      EXPECT_TRUE(prompter.prompts().empty()) << "a cancel request shows no message";
    }
    EXPECT_EQ(w.button(WizardButton::Terminate)->text(), row.caption);
    EXPECT_EQ(w.button(WizardButton::Terminate)->isEnabled(), row.terminateEnabled);
    EXPECT_EQ(state.flags.gCancelProgram, row.cancelProgram);
    EXPECT_EQ(state.flags.gCancelVerify, row.cancelVerify);
    // Checked last, because the probe writes a line into the trace file.
    EXPECT_EQ(w.traceOpen(), row.traceStaysOpen);
    EXPECT_EQ(w.shutdowns, 0) << "the controller decides; the frame shuts down";
  }
}

TEST_F(ControllerTest, HelpShowsTheCurrentPagesTopic) {
  // Clicking Help on step N must ask for the topic "StepN.htm", one request per click.
  for (int step = 1; step <= 4; ++step) {
    wizard().StepTo(step);
    button(WizardButton::Help)->click();
  }
  EXPECT_EQ(helpTopics, (std::vector<std::string>{"Step1.htm", "Step2.htm", "Step3.htm", "Step4.htm"}));
}

TEST_F(ControllerTest, EscapeAsksOnceAndNoKeepsEverything) {
  prompter.answer(PromptAnswer::No);
  // Moves to step 2 so that Back is enabled and the checks below show Escape changed nothing.
  wizard().Step(+1);
  QWidget* page = dynamic_cast<QWidget*>(wizard().PageHandle(2));
  pressAndRelease(page, Qt::Key_Escape);
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{kExitQuestion});
  EXPECT_TRUE(controller->window().isVisible());
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(wizard().CurrentStep(), 2);
  EXPECT_TRUE(button(WizardButton::StepBack)->isEnabled());
  EXPECT_TRUE(button(WizardButton::StepFwd)->isDefault());
  EXPECT_EQ(button(WizardButton::Terminate)->text(), QStringLiteral("Exit"));
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(shutdowns, 0);
}

TEST_F(ControllerTest, EnterOnTheWelcomePageMovesExactlyOneStep) {
  // Forward is the default button on the welcome page; the press and release together must advance
  // one step, not two.
  pressAndRelease(dynamic_cast<QWidget*>(wizard().PageHandle(1)), Qt::Key_Return);
  EXPECT_EQ(wizard().CurrentStep(), 2);
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(ControllerTest, FinishAndYesShutDownOnceAndEnd) {
  // On the last step the Terminate button reads Finish, yet it asks the same exit question as
  // Exit.
  wizard().StepTo(4);
  EXPECT_EQ(button(WizardButton::Terminate)->text(), QStringLiteral("Finish"));
  prompter.answer(PromptAnswer::Yes);
  button(WizardButton::Terminate)->click();
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{kExitQuestion});
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(controller->window().isVisible());
  EXPECT_FALSE(traceOpen());
}

TEST_F(ControllerTest, CloseBoxWhileProgrammingIsRefusedSilently) {
  wizard().StepTo(4);
  state.flags.gProgramming = true;
  // close() returns false when the close event is refused; while programming the refusal raises
  // gCancelProgram and shows Wait..., as the programming row of OnCancel does.
  EXPECT_FALSE(controller->window().close());
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_TRUE(controller->window().isVisible());
  EXPECT_TRUE(state.flags.gCancelProgram);
  EXPECT_EQ(button(WizardButton::Terminate)->text(), QStringLiteral("Wait..."));
}

}  // namespace
