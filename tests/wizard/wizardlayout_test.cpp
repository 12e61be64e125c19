// The frame's layout around the current page, and re-centring when a step changes its size.
#include <gtest/gtest.h>

#include "fakewizard.h"

namespace {

// The geometry the fake view ends up with after layout. The help button's top stands for the
// shared top of the button row, and each button is recorded by its left edge only. The defaulted
// == compares every field.
struct Layout {
  PixelRect pageArea;
  PixelRect separator;  // x1, y, x2, y + 1
  int buttonTop;
  int help, back, next, terminate;  // left edges
  int outerWidth, outerHeight;
  bool operator==(const Layout&) const = default;
};

// Gives gtest a readable form of both layouts when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Layout& l) {
  return out << "{area " << l.pageArea.left << "," << l.pageArea.top << "," << l.pageArea.right << ","
             << l.pageArea.bottom << " separator " << l.separator.left << ".." << l.separator.right << "@"
             << l.separator.top << " buttons@" << l.buttonTop << " " << l.help << "," << l.back << ","
             << l.next << "," << l.terminate << " outer " << l.outerWidth << "x" << l.outerHeight << "}";
}

// at() throws if the view lacks one of the four buttons, so a layout missing a button fails the
// test rather than reading garbage.
Layout layoutOf(const FakeWizardView& view) {
  const auto& b = view.buttons;
  return {view.pageArea,
          view.separator,
          b.at(WizardButton::Help).top,
          b.at(WizardButton::Help).left,
          b.at(WizardButton::StepBack).left,
          b.at(WizardButton::StepFwd).left,
          b.at(WizardButton::Terminate).left,
          view.window.right - view.window.left,
          view.window.bottom - view.window.top};
}

// In the expected values the page area is the page plus 2 each way, starting at (130, 2): 299 x
// 182 gives right 431 and bottom 186. The separator sits at 236 unless the page reaches lower (304
// + 6 = 310), and the buttons sit 8 below it. Terminate sits 81 left of the separator's end, Next
// 90 left of Terminate, and Back 82 left of Next. The outer width is the separator's end plus 11,
// so a 100-wide page gives 284.
TEST(WizardLayout, ArrangesAroundThePage) {
  struct Row {
    const char* name;
    PixelSize page;
    Layout expected;
  };
  const std::vector<Row> rows = {
      {"welcome page size, splash is taller",
       {299, 182},
       {{130, 2, 431, 186}, {4, 236, 434, 237}, 244, 4, 181, 263, 353, 445, 303}},
      {"large page, taller than the splash",
       {400, 300},
       {{130, 2, 532, 304}, {4, 310, 535, 311}, 318, 4, 282, 364, 454, 546, 377}},
      {"narrow page: the buttons set the width",
       {100, 50},
       {{130, 2, 232, 54}, {4, 236, 273, 237}, 244, 4, 20, 102, 192, 284, 303}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WizardFixture f;
    f.addPages(1, {row.page});
    f.wizard.Start();
    EXPECT_EQ(layoutOf(f.view), row.expected);
    EXPECT_EQ(f.view.splashAt, std::make_pair(4, 4));
    EXPECT_TRUE(f.wizard.FinishedLoading());
  }
}

// Each entry in moves is one repositioning of the frame. The first centres the 445 x 303 frame on
// 1024 x 768: 512 - 445/2 = 290 and 384 - 303/2 = 233.
TEST(WizardLayout, RecentresOnlyWhenTheSizeChanges) {
  WizardFixture f;
  f.addPages(4, {{299, 182}, {299, 182}, {400, 300}, {400, 300}});
  f.wizard.Start();
  using Points = std::vector<std::pair<int, int>>;
  EXPECT_EQ(f.view.moves, (Points{{512 - 222, 384 - 151}})) << "centred on the 1024 x 768 screen";
  EXPECT_TRUE(f.view.cursor.empty()) << "no button clicked yet";

  // The click handler is used rather than Step because only a clicked button moves the pointer.
  // Page 2 has the same size as page 1, so nothing moves.
  f.wizard.cmdStepFwd_Click();
  EXPECT_EQ(f.view.moves.size(), 1u) << "a page of the same size leaves the frame where it is";
  EXPECT_TRUE(f.view.cursor.empty());

  f.wizard.cmdStepFwd_Click();
  ASSERT_EQ(f.view.moves.size(), 2u);
  // The 546 x 377 frame for page 3 is centred at (512 - 273, 384 - 188). The pointer lands on the
  // middle of the 80 x 23 Next button: 242 + 364 = 606 and 606 + 80 = 686 across, 224 + 318 = 542
  // and 542 + 23 = 565 down.
  EXPECT_EQ(f.view.moves.back(), std::make_pair(512 - 273, 384 - 188));
  // Next now at client (364, 318); the frame's client area starts at (239 + 3, 196 + 28).
  EXPECT_EQ(f.view.cursor, (Points{{(606 + 686) / 2, (542 + 565) / 2}}))
      << "pointer follows the clicked button";

  // Page 4 is as large as page 3, so the frame stays put and the move count stays at 2.
  f.wizard.Step(+1);
  EXPECT_EQ(f.view.moves.size(), 2u);
}

// A step registered with no page ends the layout early: loading still counts as finished, but the
// frame is never positioned.
TEST(WizardLayout, AStepWithoutAPageStopsTheLayout) {
  WizardFixture f;
  f.wizard.AddPage(nullptr, "One");
  f.wizard.ArrangeControls();
  EXPECT_TRUE(f.wizard.FinishedLoading());
  EXPECT_TRUE(f.view.moves.empty());
}

}  // namespace
