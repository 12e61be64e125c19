// The real Qt frame window, offscreen: its look, the hosting of pages, and one action per key.
#include "wizard/window/wizardwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fakewizard.h"
#include "wizard/window/wizardpagewidget.h"

namespace {

// A real page widget with a text box and a button of its own. It records its show and hide hooks
// and its button's clicks, so the tests can tell a key the frame handled from one the page button
// took. BeforePageHide never refuses.
class QtPage : public WizardPageWidget {
 public:
  QtPage(IWizardController& controller, std::string name, Journal& journal, QSize size)
      : WizardPageWidget(controller), m_name(std::move(name)), m_journal(journal) {
    setFixedSize(size);
    edit = new QLineEdit(this);
    button = new QPushButton(QStringLiteral("Do"), this);
    button->move(0, 40);
    connect(button, &QPushButton::clicked, this, [this] { m_journal.push_back(m_name + " button clicked"); });
  }
  void BeforePageShow(CWizard&, int from) override {
    m_journal.push_back(m_name + ".BeforePageShow(" + std::to_string(from) + ")");
  }
  void BeforePageHide(CWizard&, int to, bool&) override {
    m_journal.push_back(m_name + ".BeforePageHide(" + std::to_string(to) + ")");
  }

  QLineEdit* edit;
  QPushButton* button;

 private:
  std::string m_name;
  Journal& m_journal;
};

// sendEvent delivers the event synchronously, so its effect can be checked on the next line;
// autoRepeat marks the events a held key produces.
void sendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false) {
  QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(to, &event);
}

void pressAndRelease(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendKey(to, QEvent::KeyPress, key, modifiers);
  sendKey(to, QEvent::KeyRelease, key, modifiers);
}

// Members are built in declaration order, so the window exists before the controller that takes
// its wizard. SetUp installs a counter as the end callback and sets the controller before adding
// four pages, of which only the third is 400 x 300. It then starts and clears the journal, so each
// test sees only its own events.
class WizardWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.setEndProgram([this] { ++ends; });
    wizard().SetClientHandle(&controller);
    const QSize sizes[] = {{299, 182}, {299, 182}, {400, 300}, {299, 182}};
    const char* names[] = {"One", "Two", "Three", "Four"};
    for (int i = 0; i < 4; ++i) {
      auto page = std::make_unique<QtPage>(controller, names[i], journal, sizes[i]);
      pages.push_back(page.get());
      wizard().AddPage(std::move(page), names[i]);
    }
    wizard().Start();
    journal.clear();
  }

  CWizard& wizard() { return window.wizard(); }
  QPushButton* button(WizardButton which) { return window.buttonWidget(which); }
  int count(const std::string& entry) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
  }

  Journal journal;
  WizardWindow window;
  // Declared after window because it binds to window.wizard(); moving it above window would bind
  // to an object not yet built.
  FakeController controller{window.wizard(), journal};
  std::vector<QtPage*> pages;
  int ends = 0;
};

// The frame has a fixed size, no minimise or maximise button, and four equally sized bold buttons
// with the captions listed.
TEST_F(WizardWindowTest, LooksLikeTheFrame) {
  EXPECT_EQ(window.windowTitle().left(9), QStringLiteral("Pylorn  v"));
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
  const std::vector<std::pair<WizardButton, QString>> captions = {{WizardButton::StepFwd, "Next  >"},
                                                                  {WizardButton::Terminate, "Exit"},
                                                                  {WizardButton::Help, "Help"},
                                                                  {WizardButton::StepBack, "<  Back"}};
  for (const auto& [which, caption] : captions) {
    SCOPED_TRACE(caption.toStdString());
    EXPECT_EQ(button(which)->text(), caption);
    EXPECT_EQ(button(which)->size(), QSize(80, 23));
    EXPECT_EQ(button(which)->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(button(which)->font().pointSize(), 9);
    EXPECT_TRUE(button(which)->font().bold());
  }
  // The splash occupies the same spot the layout tests expect, 120 x 226 at (4, 4).
  EXPECT_EQ(window.splash()->pixmap().size(), QSize(120, 226)) << "the embedded artwork is found";
  EXPECT_EQ(window.splash()->geometry(), QRect(4, 4, 120, 226));
}

TEST_F(WizardWindowTest, StartShowsPageOneInThePageArea) {
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(pages[0]->parentWidget(), window.pageArea());
  EXPECT_EQ(pages[0]->geometry(), QRect(0, 0, 299, 182));
  EXPECT_TRUE(pages[0]->isVisible());
  EXPECT_FALSE(button(WizardButton::StepBack)->isEnabled());
  EXPECT_TRUE(button(WizardButton::StepFwd)->isEnabled());
  EXPECT_TRUE(button(WizardButton::StepFwd)->isDefault());
  EXPECT_FALSE(button(WizardButton::Terminate)->isDefault());
  // The widget's size is the client area: the 445 x 303 outer frame less 3 + 3 of side borders and
  // 28 + 3 of caption and bottom.
  EXPECT_EQ(window.size(), QSize(445 - 6, 303 - 31)) << "client area of the laid-out frame";
}

// Leaving a page only hides it, and it stays parented to the page area. The area grows to page 3's
// size plus 2 each way, 402 x 302.
TEST_F(WizardWindowTest, PagesLeftBehindAreHiddenNotDestroyed) {
  button(WizardButton::StepFwd)->click();
  button(WizardButton::StepFwd)->click();
  EXPECT_EQ(wizard().CurrentStep(), 3);
  EXPECT_FALSE(pages[0]->isVisible());
  EXPECT_FALSE(pages[1]->isVisible());
  EXPECT_EQ(pages[1]->parentWidget(), window.pageArea());
  EXPECT_TRUE(pages[2]->isVisible());
  EXPECT_EQ(pages[2]->geometry(), QRect(0, 0, 400, 300));
  EXPECT_EQ(window.pageArea()->size(), QSize(402, 302));
}

TEST_F(WizardWindowTest, FrozenShowsTheHourglassAndLocksThePage) {
  wizard().SetFrozen(true);
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(window.pageArea()->isEnabled());
  EXPECT_FALSE(button(WizardButton::Help)->isEnabled());
  wizard().SetFrozen(false);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(window.pageArea()->isEnabled());
}

// The fixture is shared across rows, so each row returns to page 1 first. Enter must move exactly
// one step wherever the focus is in the page, and never click the page's own button.
TEST_F(WizardWindowTest, EnterInAPageMovesExactlyOneStep) {
  struct Row {
    const char* name;
    std::function<QWidget*(QtPage*)> target;
  };
  for (const Row& row :
       std::vector<Row>{{"the page itself", [](QtPage* p) -> QWidget* { return p; }},
                        {"a text box in the page", [](QtPage* p) -> QWidget* { return p->edit; }},
                        {"a button in the page", [](QtPage* p) -> QWidget* { return p->button; }}}) {
    SCOPED_TRACE(row.name);
    wizard().StepTo(1);
    journal.clear();
    pressAndRelease(row.target(pages[0]), Qt::Key_Return);
    EXPECT_EQ(wizard().CurrentStep(), 2);
    EXPECT_EQ(count("Two.BeforePageShow(1)"), 1);
    EXPECT_EQ(count("One button clicked"), 0) << "Enter belongs to the frame";
  }
}

// The keypad Enter is held: repeated releases and presses arrive with autoRepeat set, yet only one
// step is taken.
TEST_F(WizardWindowTest, HeldEnterStillMovesOneStep) {
  sendKey(pages[0], QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  for (int i = 0; i < 3; ++i) {
    sendKey(pages[0], QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, true);
    sendKey(pages[0], QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, true);
  }
  sendKey(pages[0], QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(wizard().CurrentStep(), 2);
}

// Enter pressed on a frame button acts on the press; the release then arrives in the new page and
// must not step again.
TEST_F(WizardWindowTest, EnterOnAFrameButtonActsOnceThoughTheFocusMovesIntoThePage) {
  sendKey(button(WizardButton::StepFwd), QEvent::KeyPress, Qt::Key_Return);
  EXPECT_EQ(wizard().CurrentStep(), 2);
  // The step gave the page the focus, so the release arrives there.
  sendKey(pages[1], QEvent::KeyRelease, Qt::Key_Return);
  EXPECT_EQ(wizard().CurrentStep(), 2);
  EXPECT_EQ(count("AfterStep"), 1);
}

// Pressing and releasing Escape asks the controller once, not twice, and a refusal keeps the
// window up.
TEST_F(WizardWindowTest, EscapeInAPageAsksOnce) {
  controller.refuseClose = true;
  pressAndRelease(pages[0]->edit, Qt::Key_Escape);
  EXPECT_EQ(journal, Journal{"OnCancel"});
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(ends, 0);
}

TEST_F(WizardWindowTest, EscapeOnAFrameButtonAsksOnce) {
  controller.refuseClose = true;
  pressAndRelease(button(WizardButton::Help), Qt::Key_Escape);
  EXPECT_EQ(journal, Journal{"OnCancel"});
}

// Alt with an arrow steps either way, but adding Ctrl makes the frame ignore the key.
TEST_F(WizardWindowTest, AltArrowsStep) {
  pressAndRelease(pages[0]->edit, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(wizard().CurrentStep(), 2);
  pressAndRelease(pages[1], Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(wizard().CurrentStep(), 1);
  pressAndRelease(pages[0], Qt::Key_Right, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(wizard().CurrentStep(), 1);
}

// close() reports false when the controller declines, and the window stays visible.
TEST_F(WizardWindowTest, CloseBoxRefusedKeepsTheWindow) {
  controller.refuseClose = true;
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(journal, Journal{"OnCancel"});
  EXPECT_EQ(ends, 0);
}

// An agreed close ends the program once, hides the window and hands each page back to its former
// parent, which is none for these pages.
TEST_F(WizardWindowTest, CloseAgreedReleasesThePagesAndEnds) {
  button(WizardButton::Terminate)->click();
  EXPECT_EQ(journal, Journal{"OnCancel"});
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(pages[0]->parentWidget(), nullptr) << "given back to its former parent";
  EXPECT_FALSE(pages[0]->isVisible());
}

}  // namespace
