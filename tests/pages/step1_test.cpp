// The welcome page: its texts, its look, and its keys going to the frame.
#include "pages/window/step1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "framestub.h"

namespace {

// A frame with the welcome page and one more page.
class WelcomeFixture : public ::testing::Test, public FrameStub {
 protected:
  // The frame takes ownership of each page, so a raw pointer to the welcome page is kept for the
  // tests. A second page is added so that Step(+1) and Return have somewhere to go.
  void SetUp() override {
    wizard().SetClientHandle(this);
    auto page = std::make_unique<Step1>(*this);
    step1 = page.get();
    wizard().AddPage(std::move(page), "One");
    wizard().AddPage(std::make_unique<PlaceholderPage>(*this), "Two");
    wizard().Start();
  }
  WizardWindow& frame() override { return window; }

  // Sends the press before the release, so the page sees a whole keystroke as typing would give
  // it, not a lone release.
  void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(step1, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(step1, &release);
  }

  WizardWindow window;
  Step1* step1 = nullptr;
};

TEST_F(WelcomeFixture, ShowsTheThreeTexts) {
  EXPECT_EQ(step1->Label1(0)->text(),
            QStringLiteral("Welcome to the Quorvin\r\nHand Control Update Program"));
  EXPECT_EQ(
      step1->Label1(1)->text(),
      QStringLiteral("This program allows you to download new firmware from the Quorvin website and update "
                     "your hand control with the latest firmware available."));
  EXPECT_EQ(step1->Label1(2)->text(), QStringLiteral("Press Next to continue"));
}

TEST_F(WelcomeFixture, LooksLikeTheWelcomePage) {
  EXPECT_EQ(step1->size(), QSize(299, 182));
  EXPECT_TRUE(step1->autoFillBackground());
  EXPECT_EQ(step1->palette().color(QPalette::Window), QColor(128, 128, 128));
  struct Row {
    int label;
    QColor colour;
    bool bold;
  };
  // Each row pairs a label index with its expected text colour and weight. The heading is pale
  // yellow and bold, the body is white and plain, and the prompt is white and bold.
  for (const Row& row :
       {Row{0, QColor(255, 255, 192), true}, Row{1, Qt::white, false}, Row{2, Qt::white, true}}) {
    SCOPED_TRACE(row.label);
    QLabel* label = step1->Label1(row.label);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), row.colour);
    EXPECT_EQ(label->font().bold(), row.bold);
    EXPECT_FALSE(label->autoFillBackground()) << "transparent over the grey";
    EXPECT_TRUE(step1->rect().contains(label->geometry()));
  }
  EXPECT_TRUE(step1->Label1(1)->wordWrap());
}

TEST_F(WelcomeFixture, ComingBackShowsTheTextsAgain) {
  // All three labels are cleared while another page is shown, so only a refill on re-entry can
  // bring the texts back.
  wizard().Step(+1);
  for (int i = 0; i < 3; ++i) step1->Label1(i)->clear();
  wizard().Step(-1);
  EXPECT_EQ(step1->Label1(2)->text(), QStringLiteral("Press Next to continue"));
  EXPECT_TRUE(step1->Label1(0)->text().startsWith(QStringLiteral("Welcome to the Quorvin")));
}

TEST_F(WelcomeFixture, KeyReleasesGoToTheFrame) {
  // Escape counts one close request but leaves the frame on step 1. Return then moves to step 2
  // without adding a second close request.
  release(Qt::Key_Escape);
  EXPECT_EQ(closeRequests, 1);
  EXPECT_EQ(wizard().CurrentStep(), 1);
  release(Qt::Key_Return);
  EXPECT_EQ(wizard().CurrentStep(), 2);
  EXPECT_EQ(closeRequests, 1);
}

}  // namespace
