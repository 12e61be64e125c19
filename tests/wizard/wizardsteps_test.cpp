// The frame's step state machine, button rules, page list and close sequence, over a recording
// window and fake pages.
#include <gtest/gtest.h>

#include "fakewizard.h"
#include "platform/version.h"

namespace {

// Expected button states for a four-page run. Per the rows below, the second flag is off only on
// the first page, the third and both captions change on the last page, and the fourth flag alone
// survives freezing on the last page.
const ButtonStates kFirstPage{true, false, true, true, "Exit", "Next"};
const ButtonStates kMiddlePage{true, true, true, true, "Exit", "Next"};
const ButtonStates kLastPage{true, true, false, true, "Finish", "Terminate"};

TEST(WizardSteps, ButtonStatesAfterEachKindOfStep) {
  struct Row {
    const char* name;
    int pages;
    // act runs on the started wizard; the row then names the step and the buttons expected
    // afterwards.
    std::function<void(CWizard&)> act;
    int step;
    ButtonStates buttons;
  };
  const std::vector<Row> rows = {
      {"start", 4, [](CWizard&) {}, 1, kFirstPage},
      {"forward to 2", 4, [](CWizard& w) { w.Step(+1); }, 2, kMiddlePage},
      {"forward to 3", 4, [](CWizard& w) { w.Step(+1), w.Step(+1); }, 3, kMiddlePage},
      {"forward to 4", 4, [](CWizard& w) { w.Step(+1), w.Step(+1), w.Step(+1); }, 4, kLastPage},
      {"back from 4 to 3", 4, [](CWizard& w) { w.Step(+1), w.Step(+1), w.Step(+1), w.Step(-1); }, 3,
       kMiddlePage},
      {"back to 1", 4, [](CWizard& w) { w.Step(+1), w.Step(-1); }, 1, kFirstPage},
      {"jump to 4", 4, [](CWizard& w) { w.StepTo("Four"); }, 4, kLastPage},
      {"program page's Cancel restored on leaving", 4,
       [](CWizard& w) {
         // The last page relabels the terminate button to Cancel, and stepping back must bring
         // back the ordinary middle-page captions.
         w.StepTo(4);
         w.cmdTerminate().setCaption("Cancel");
         w.Step(-1);
       },
       3, kMiddlePage},
      {"frozen on 4: only terminate stays",
       4,
       [](CWizard& w) { w.StepTo(4), w.SetFrozen(true); },
       4,
       {false, false, false, true, "Finish", "Terminate"}},
      {"unfrozen on 4: Next stays off", 4,
       [](CWizard& w) { w.StepTo(4), w.SetFrozen(true), w.SetFrozen(false); }, 4, kLastPage},
      {"frozen on 2: everything off",
       4,
       [](CWizard& w) { w.Step(+1), w.SetFrozen(true); },
       2,
       {false, false, false, false, "Exit", "Next"}},
      {"frozen on 1, unfrozen", 4, [](CWizard& w) { w.SetFrozen(true), w.SetFrozen(false); }, 1, kFirstPage},
      {"single page is first and last",
       1,
       [](CWizard&) {},
       1,
       {true, false, false, true, "Finish", "Terminate"}},
  };
  // Every row gets a fresh fixture, and the page the view shows must be the page of the step that
  // was reached.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    f.start(row.pages);
    row.act(f.wizard);
    EXPECT_EQ(f.wizard.CurrentStep(), row.step);
    EXPECT_EQ(f.buttons(), row.buttons);
    EXPECT_EQ(f.view.visiblePage, &f.page(row.step));
  }
}

// Start runs a normal step from step 0. The window is loaded first and shown last, and the first
// page is loaded and hosted before it is shown. LastStep is 0 afterwards, and NextStep is -1
// because no step is running.
TEST(WizardSteps, StartShowsPageOneFromStepZero) {
  WizardFixture f;
  f.addPages(4);
  f.wizard.Start();
  EXPECT_EQ(f.journal, (Journal{"loadWindow", "BeforeStep(1)", "One.Form_Load", "host One",
                                "One.BeforePageShow(0)", "show One", "AfterStep", "showWindow"}));
  EXPECT_EQ(f.wizard.CurrentStep(), 1);
  EXPECT_EQ(f.wizard.LastStep(), 0);
  EXPECT_EQ(f.wizard.NextStep(), -1);
  EXPECT_TRUE(f.wizard.FinishedLoading());
}

// A second Start is ignored once a page is up, even when it names another step.
TEST(WizardSteps, StartAtANamedStepAndStartOnlyOnce) {
  WizardFixture f;
  f.addPages(4);
  f.wizard.Start("Three");
  EXPECT_EQ(f.wizard.CurrentStep(), 3);
  EXPECT_EQ(f.page(3).shownFrom, std::vector<int>{0});
  f.wizard.Start("One");
  EXPECT_EQ(f.wizard.CurrentStep(), 3);
}

// An unknown starting key stops before anything is shown, so CurrentStep stays -1 and loading
// never finishes.
TEST(WizardSteps, StartAtAnUnknownStepLeavesTheFrameHidden) {
  WizardFixture f;
  f.addPages(4);
  f.wizard.Start("Seven");
  EXPECT_FALSE(f.view.windowShown);
  EXPECT_FALSE(f.wizard.FinishedLoading());
  EXPECT_EQ(f.wizard.CurrentStep(), -1);
}

// With no pages Start records nothing, and StepCount reports -1 rather than 0.
TEST(WizardSteps, StartWithoutPagesDoesNothing) {
  WizardFixture f;
  f.wizard.Start();
  EXPECT_TRUE(f.journal.empty());
  EXPECT_EQ(f.wizard.StepCount(), -1);
}

// The order within a step is: BeforeStep with the direction, then the old page's BeforePageHide
// with the target and its hiding, then loading and hosting of the new page on its first visit
// only, then its BeforePageShow with the step being left, its showing, and AfterStep.
TEST(WizardSteps, OneStepCallsEveryoneInOrder) {
  WizardFixture f;
  f.start();
  f.wizard.Step(+1);
  EXPECT_EQ(f.journal, (Journal{"BeforeStep(1)", "One.BeforePageHide(2)", "hide One", "Two.Form_Load",
                                "host Two", "Two.BeforePageShow(1)", "show Two", "AfterStep"}));
  f.journal.clear();
  f.wizard.Step(-1);
  EXPECT_EQ(f.journal, (Journal{"BeforeStep(-1)", "Two.BeforePageHide(1)", "hide Two",
                                "One.BeforePageShow(2)", "show One", "AfterStep"}))
      << "a page is loaded and hosted once";
}

// Traced: page 1 is shown from 0 at start, and page 2 is shown from 1 going forward and again from
// 3 coming back, which also leaves LastStep at 3.
TEST(WizardSteps, BeforePageShowReceivesTheStepBeingLeft) {
  WizardFixture f;
  f.start();
  f.wizard.Step(+1);
  f.wizard.Step(+1);
  f.wizard.Step(-1);
  EXPECT_EQ(f.page(1).shownFrom, std::vector<int>{0});
  EXPECT_EQ(f.page(2).shownFrom, (std::vector<int>{1, 3}));
  EXPECT_EQ(f.wizard.LastStep(), 3);
}

// Only directions of +1 and -1 step, and only when the target lies within the pages. Anything else
// returns before BeforeStep, leaving the journal empty and the buttons unchanged.
TEST(WizardSteps, StepsOutsideThePagesDoNothing) {
  struct Row {
    const char* name;
    int from;
    int direction;
  };
  for (const Row& row : std::vector<Row>{{"forward on the last page", 4, +1},
                                         {"back on the first page", 1, -1},
                                         {"direction 2", 2, 2},
                                         {"direction -2", 3, -2}}) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    f.start();
    f.wizard.StepTo(row.from);
    const ButtonStates before = f.buttons();
    f.journal.clear();
    f.wizard.Step(row.direction);
    EXPECT_TRUE(f.journal.empty());
    EXPECT_EQ(f.wizard.CurrentStep(), row.from);
    EXPECT_EQ(f.buttons(), before);
  }
}

// The controller can refuse in BeforeStep, in which case the page is never asked. The page can
// refuse in BeforePageHide. Either way nothing is hidden or shown, the refused target stays in
// NextStep, and the busy flag is cleared again.
TEST(WizardSteps, RefusedStepsChangeNothing) {
  struct Row {
    const char* name;
    std::function<void(WizardFixture&)> refuse;
    Journal journal;
  };
  const std::vector<Row> rows = {
      {"by the controller", [](WizardFixture& f) { f.controller.refuseStep = true; }, {"BeforeStep(1)"}},
      {"by the page",
       [](WizardFixture& f) { f.page(2).refuseHide = true; },
       {"BeforeStep(1)", "Two.BeforePageHide(3)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    f.start();
    f.wizard.Step(+1);
    const ButtonStates before = f.buttons();
    f.journal.clear();
    row.refuse(f);
    f.wizard.Step(+1);
    EXPECT_EQ(f.journal, row.journal) << "no page is hidden or shown, no AfterStep";
    EXPECT_EQ(f.wizard.CurrentStep(), 2);
    EXPECT_EQ(f.wizard.LastStep(), 1);
    EXPECT_EQ(f.wizard.NextStep(), 3) << "keeps the refused target";
    EXPECT_EQ(f.view.visiblePage, &f.page(2));
    EXPECT_EQ(f.buttons(), before);
    EXPECT_FALSE(f.wizard.Busy());
  }
}

// A redirection set during BeforeStep replaces the target before the old page is asked, so
// BeforePageHide already sees 4 and the buttons follow the last page.
TEST(WizardSteps, ControllerRedirectsAStepFromBeforeStep) {
  WizardFixture f;
  f.start();
  f.controller.onBeforeStep = [&f] { f.wizard.SetNextStep("Four"); };
  f.wizard.Step(+1);
  EXPECT_EQ(f.wizard.CurrentStep(), 4);
  EXPECT_EQ(f.wizard.LastStep(), 1);
  EXPECT_EQ(f.page(4).shownFrom, std::vector<int>{1});
  EXPECT_EQ(f.journal.at(1), "One.BeforePageHide(4)");
  EXPECT_EQ(f.buttons(), kLastPage);
}

// SetNextStep only counts during a step; outside one it is dropped, and the next Step goes to its
// own target.
TEST(WizardSteps, NextStepOutsideAStepChangesNothing) {
  WizardFixture f;
  f.start();
  f.wizard.SetNextStep(4);
  EXPECT_EQ(f.wizard.NextStep(), -1);
  f.wizard.Step(+1);
  EXPECT_EQ(f.wizard.CurrentStep(), 2);
}

// A redirection to a key that resolves to no step keeps the original target.
TEST(WizardSteps, RedirectionToNoStepKeepsTheStep) {
  WizardFixture f;
  f.start();
  f.controller.onBeforeStep = [&f] { f.wizard.SetNextStep("nowhere"); };
  f.wizard.Step(+1);
  EXPECT_EQ(f.wizard.CurrentStep(), 2);
}

// While a step runs, every call made from the controller's callback is ignored, including the ones
// that would close, release the controller, move focus or handle a key. So the key code stays 13,
// nothing beeps, and only one BeforeStep occurs.
TEST(WizardSteps, CallsWhileAStepRunsAreIgnored) {
  WizardFixture f;
  f.start();
  int keyCode = 13;
  f.controller.onBeforeStep = [&] {
    f.controller.onBeforeStep = nullptr;
    f.wizard.Step(+1);
    f.wizard.StepTo(4);
    f.wizard.SetCurrentStep(3);
    f.wizard.SetClientHandle(nullptr);
    f.wizard.finish();
    f.wizard.TransferFocus();
    f.wizard.TranslateKey(keyCode, 0);
    EXPECT_TRUE(f.wizard.Busy());
  };
  f.wizard.Step(+1);
  EXPECT_EQ(f.wizard.CurrentStep(), 2);
  EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "BeforeStep(1)"), 1);
  EXPECT_EQ(f.wizard.ClientHandle(), &f.controller);
  EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "unhost One"), 0);
  EXPECT_FALSE(f.view.focusedButton);
  EXPECT_EQ(keyCode, 13);
  EXPECT_EQ(f.view.beeps, 0);
  EXPECT_FALSE(f.wizard.Busy());
}

// A second page with an existing text key is not added, and the first page keeps the key.
TEST(WizardPages, DuplicateTextKeyIsNotAdded) {
  WizardFixture f;
  Journal spare;
  f.addPages(2);
  f.wizard.AddPage(std::make_unique<FakePage>("Again", spare), "Two");
  EXPECT_EQ(f.wizard.StepCount(), 2);
  EXPECT_EQ(f.wizard.PageHandle("Two"), &f.page(2));
}

// A key that reads as a number is stored as given, may repeat, and never counts as a key when
// looking up steps.
TEST(WizardPages, NumericKeysAreStepNumbersNeverKeys) {
  WizardFixture f;
  Journal spare;
  auto add = [&](const char* name, StepRef key) {
    auto page = std::make_unique<FakePage>(name, spare);
    f.pages.push_back(page.get());
    f.wizard.AddPage(std::move(page), key);
  };
  add("A", "One");
  add("B", "3");
  add("C", "3");  // numeric keys may repeat
  add("D", 1);
  // A page added with an empty StepRef still counts as a step.
  add("E", StepRef());
  EXPECT_EQ(f.wizard.StepCount(), 5);
  EXPECT_EQ(f.wizard.PageHandle("3"), &f.page(3)) << "\"3\" means step 3, not the page keyed \"3\"";
  // FindPageKey matches the literal key, here on page B at step 2, while PageHandle reads the same
  // text as step 3.
  EXPECT_EQ(f.wizard.FindPageKey("3"), 2) << "the key itself is stored unchanged";
  f.wizard.Start();
  f.wizard.StepTo("3");
  EXPECT_EQ(f.view.visiblePage, &f.page(3));
}

// Key matching is case-sensitive. Numbers and numeric text, with surrounding blanks allowed, round
// half to even before the range check against 1..StepCount. Anything unresolved gives -1, and
// StepTo then stays on page 1.
TEST(WizardPages, StepReferences) {
  struct Row {
    const char* name;
    StepRef ref;
    int step;  // what ResolveStep gives, and where StepTo from page 1 ends (1 when nowhere)
  };
  const std::vector<Row> rows = {
      {"key", "Three", 3},
      {"key in lower case", "three", -1},
      {"unknown key", "Seven", -1},
      {"empty text", "", -1},
      {"missing", StepRef(), -1},
      {"number", 3, 3},
      {"numeric text", "4", 4},
      {"numeric text with blanks", " 2 ", 2},
      {"half rounds to even, down", 2.5, 2},
      {"half rounds to even, up", 3.5, 4},
      {"numeric text rounds too", "1.5", 2},
      {"zero", 0, -1},
      {"past the last page", 5, -1},
      {"negative", -1, -1},
      {"far out of range", 70000, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    f.start();
    EXPECT_EQ(f.wizard.ResolveStep(row.ref), row.step);
    f.wizard.StepTo(row.ref);
    EXPECT_EQ(f.wizard.CurrentStep(), row.step == -1 ? 1 : row.step);
    EXPECT_EQ(f.wizard.PageHandle(row.ref), row.step == -1 ? nullptr : &f.page(row.step));
  }
}

// Assigning CurrentStep runs a full step, with BeforeStep seeing direction 0, and an unresolved
// reference leaves the step unchanged.
TEST(WizardPages, CurrentStepAssignmentSteps) {
  WizardFixture f;
  f.start();
  f.wizard.SetCurrentStep("Three");
  EXPECT_EQ(f.wizard.CurrentStep(), 3);
  EXPECT_EQ(f.journal.front(), "BeforeStep(0)");
  f.wizard.SetCurrentStep("nowhere");
  EXPECT_EQ(f.wizard.CurrentStep(), 3);
}

// There are two spaces between the program name and the v.
TEST(WizardFrame, CaptionNamesProgramAndVersion) {
  WizardFixture f;
  const ProgramVersion v = programVersion();
  EXPECT_EQ(f.view.captionText, "Pylorn  v" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                    std::to_string(v.revision));
}

// Freezing disables the page area, shows the busy pointer and processes pending events exactly
// once; unfreezing undoes the first two.
TEST(WizardFrame, FrozenDisablesThePageAreaAndShowsTheHourglass) {
  WizardFixture f;
  f.start();
  const int eventsBefore = f.view.processEventsCalls;
  f.wizard.SetFrozen(true);
  EXPECT_TRUE(f.wizard.Frozen());
  EXPECT_FALSE(f.view.pageAreaEnabled);
  EXPECT_TRUE(f.view.busyPointer);
  EXPECT_EQ(f.view.processEventsCalls, eventsBefore + 1) << "the change shows before the long work";
  f.wizard.SetFrozen(false);
  EXPECT_TRUE(f.view.pageAreaEnabled);
  EXPECT_FALSE(f.view.busyPointer);
}

// Help only asks the controller: no step, no close, just the last button recorded.
TEST(WizardFrame, HelpAsksTheController) {
  WizardFixture f;
  f.start();
  f.wizard.cmdHelp_Click();
  EXPECT_EQ(f.journal, Journal{"OnRequestHelp"});
  EXPECT_EQ(f.wizard.LastButton(), WizardButton::Help);
}

// Before any click, focus goes to the forward button; after clicks it follows the most recent one.
TEST(WizardFrame, TransferFocusGoesToTheLastButtonClicked) {
  WizardFixture f;
  f.start();
  f.wizard.TransferFocus();
  EXPECT_EQ(f.view.focusedButton, WizardButton::StepFwd);
  f.wizard.cmdStepFwd_Click();
  f.wizard.cmdStepBack_Click();
  f.wizard.TransferFocus();
  EXPECT_EQ(f.view.focusedButton, WizardButton::StepBack);
}

// When the controller declines, only its OnCancel runs: the step, buttons, pages and controller
// handle all stay, and the program does not end.
TEST(WizardClose, RefusedCloseLeavesEverything) {
  WizardFixture f;
  f.start();
  f.wizard.Step(+1);
  const ButtonStates before = f.buttons();
  f.journal.clear();
  f.controller.refuseClose = true;
  f.wizard.cmdTerminate_Click();
  EXPECT_EQ(f.journal, Journal{"OnCancel"});
  EXPECT_EQ(f.wizard.CurrentStep(), 2);
  EXPECT_EQ(f.buttons(), before);
  EXPECT_EQ(f.wizard.PageHandle(1), &f.page(1));
  EXPECT_EQ(f.wizard.ClientHandle(), &f.controller);
  EXPECT_FALSE(f.view.ended);
}

// An agreed close clears cancel and runs, in order: the shutdown callback, hiding the current
// page, unhosting each hosted page in step order, and ending the program. It then drops the
// controller and page handles.
TEST(WizardClose, AgreedCloseShutsDownReleasesHostedPagesAndEnds) {
  WizardFixture f;
  f.wizard.SetShutdown([&f] { f.journal.push_back("shutdown"); });
  f.start();
  f.wizard.Step(+1);
  f.journal.clear();
  bool cancel = true;
  f.wizard.Form_QueryUnload(cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(f.journal,
            (Journal{"OnCancel", "shutdown", "hide Two", "unhost One", "unhost Two", "endProgram"}));
  EXPECT_EQ(f.wizard.ClientHandle(), nullptr);
  EXPECT_EQ(f.wizard.PageHandle(1), nullptr);
}

// The close box in the middle of a step (the ping on leaving the port page): the settings are
// saved and the port closed all the same, once; the pages wait for the step to end.
TEST(WizardClose, CloseAgreedDuringAStepStillShutsDown) {
  WizardFixture f;
  int shutdowns = 0;
  f.wizard.SetShutdown([&shutdowns] { ++shutdowns; });
  f.start();
  // The close is agreed from inside BeforeStep. Shutdown runs there at once, but the pages stay
  // until the step ends, and the later finish() does not shut down a second time.
  f.controller.onBeforeStep = [&] {
    f.controller.onBeforeStep = nullptr;
    bool cancel = true;
    f.wizard.Form_QueryUnload(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_NE(f.wizard.PageHandle(1), nullptr) << "the step still runs in a page";
  };
  f.wizard.Step(+1);
  f.wizard.finish();
  EXPECT_EQ(shutdowns, 1);
}

// Dropping the controller handle has the same effect as finishing: one shutdown, and the pages are
// released.
TEST(WizardClose, ReleasingTheControllerFinishes) {
  WizardFixture f;
  int shutdowns = 0;
  f.wizard.SetShutdown([&shutdowns] { ++shutdowns; });
  f.start();
  f.wizard.SetClientHandle(nullptr);
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(f.wizard.PageHandle(1), nullptr);
}

}  // namespace
