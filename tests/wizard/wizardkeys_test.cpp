// Keyboard navigation for keys released in a page: TranslateKey.
#include <gtest/gtest.h>

#include "fakewizard.h"

namespace {

// Modifier flags are separate bits, so they combine with |, as Ctrl+Alt does in the table;
// TranslateKey receives them as its shift argument.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;

TEST(WizardKeys, TranslateKeyTable) {
  // Each row gives the starting page, whether the frame is frozen, and the key and modifiers sent.
  // It then gives the expected step, the key code left behind (0 when the frame used the key,
  // unchanged when it ignored it), whether OnCancel was asked once, whether the view beeped, and
  // the last button recorded.
  struct Row {
    const char* name;
    int onStep;
    bool frozen;
    int keyCode;
    int shift;
    int stepAfter;
    int keyCodeAfter;
    bool asksToClose;
    bool beeps;
    std::optional<WizardButton> lastButton;
  };
  const std::vector<Row> rows = {
      {"Enter on page 1 clicks Next", 1, false, 13, 0, 2, 0, false, false, WizardButton::StepFwd},
      {"Enter on page 4 clicks Finish", 4, false, 13, 0, 4, 0, true, false, WizardButton::Terminate},
      {"Enter with no enabled default beeps", 2, true, 13, 0, 2, 13, false, true, std::nullopt},
      {"Shift+Enter does nothing", 1, false, 13, kShift, 1, 13, false, false, std::nullopt},
      {"Escape asks to close", 2, false, 27, 0, 2, 0, true, false, WizardButton::Terminate},
      {"Escape with terminate disabled does nothing", 2, true, 27, 0, 2, 27, false, false, std::nullopt},
      {"Escape on the frozen program page still asks", 4, true, 27, 0, 4, 0, true, false,
       WizardButton::Terminate},
      {"Alt+Right steps forward, no click", 1, false, 39, kAlt, 2, 39, false, false, std::nullopt},
      {"Alt+Left steps back", 3, false, 37, kAlt, 2, 37, false, false, std::nullopt},
      {"Alt+Left on page 1 does nothing", 1, false, 37, kAlt, 1, 37, false, false, std::nullopt},
      {"Alt+Right on the last page does nothing", 4, false, 39, kAlt, 4, 39, false, false, std::nullopt},
      {"Alt+Right while frozen does nothing", 2, true, 39, kAlt, 2, 39, false, false, std::nullopt},
      {"Ctrl+Alt+Right does nothing", 1, false, 39, kCtrl | kAlt, 1, 39, false, false, std::nullopt},
      {"Right alone does nothing", 1, false, 39, 0, 1, 39, false, false, std::nullopt},
      {"other keys do nothing", 1, false, 65, 0, 1, 65, false, false, std::nullopt},
      {"F1 asks for help as the Help button does", 3, false, 112, 0, 3, 0, false, false, WizardButton::Help},
      {"F1 while frozen does nothing", 3, true, 112, 0, 3, 112, false, false, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    // The controller declines every close, so the Escape rows can count the OnCancel question
    // while the frame stays on its page.
    f.controller.refuseClose = true;
    f.start();
    f.wizard.StepTo(row.onStep);
    if (row.frozen) f.wizard.SetFrozen(true);
    // Starting and stepping also write to the journal, so it is cleared here and only what
    // TranslateKey causes is counted.
    f.journal.clear();
    // TranslateKey may zero the key code through its reference argument, so it gets a copy and the
    // row stays as written.
    int keyCode = row.keyCode;
    f.wizard.TranslateKey(keyCode, row.shift);
    EXPECT_EQ(f.wizard.CurrentStep(), row.stepAfter);
    EXPECT_EQ(keyCode, row.keyCodeAfter);
    EXPECT_EQ(std::count(f.journal.begin(), f.journal.end(), "OnCancel"), row.asksToClose ? 1 : 0);
    EXPECT_EQ(f.view.beeps, row.beeps ? 1 : 0);
    EXPECT_EQ(f.wizard.LastButton(), row.lastButton);
  }
}

// Enter clicks whichever button is the default, not always Next: with Back made the default on
// page 3, Enter moves back to page 2 and uses up the key.
TEST(WizardKeys, EnterClicksBackWhenAPageMadeItTheDefault) {
  WizardFixture f;
  f.start();
  f.wizard.StepTo(3);
  f.wizard.button(WizardButton::StepBack).setDefault(true);
  int keyCode = 13;
  f.wizard.TranslateKey(keyCode, 0);
  EXPECT_EQ(f.wizard.CurrentStep(), 2);
  EXPECT_EQ(keyCode, 0);
}

}  // namespace
