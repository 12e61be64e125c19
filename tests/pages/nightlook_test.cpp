// The night look: red on black in the frame and its pages, message boxes and the help window,
// switched by the welcome page's box; the documented grey look otherwise, also after a night.
#include "platform/window/nightlook.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTextBrowser>
#include <QTimer>

#include "pages/window/hcerror.h"
#include "pages/window/step1.h"
#include "pages/window/step4.h"
#include "pagesfixture.h"
#include "platform/window/helpviewer.h"
#include "platform/window/qtprompter.h"
#include "support/redlight.h"

namespace {

using WindowLook = std::map<std::string, WidgetLook>;

class NightLook : public PagesFixture {
 protected:
  ~NightLook() override { applyNightLook(false); }

  // The program makes its program page at start-up and the frame takes it in when it is first
  // entered: a hidden child of the page area, then shown.
  std::unique_ptr<Step4> makeProgramPage() { return std::make_unique<Step4>(*this, state); }
  void enter(QWidget& page) {
    page.setParent(frame().pageArea());
    page.show();
  }
  // The look of a message box while it is up.
  static WindowLook messageBoxLook(int* notRed = nullptr) {
    WindowLook look;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      look = lookOf(*box);
      if (notRed) *notRed = pixelsNotRed(*box);
      box->close();
    });
    QtPrompter("Pylorn").ask({PromptKind::NoPortChosen, "No COM port was specified!"},
                             PromptIcon::Exclamation);
    return look;
  }
  static QWidget& openHelp() {
    showHelpFrom(std::string(PYLORN_BIN_DIR) + "/help", "Step3.htm");
    QWidget* help = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && top->findChild<QTextBrowser*>()) help = top;
    }
    EXPECT_NE(help, nullptr) << "the help window";
    return help ? *help : *QApplication::topLevelWidgets().first();
  }
};

// Whatever the night left behind, the windows opened afterwards show it: the program page is
// entered, message boxes and the help window are made, only after the night.
TEST_F(NightLook, AfterTheNightEveryWindowHasTheDayLookAgain) {
  struct Row {
    const char* name;
    std::vector<bool> switches;
  };
  const std::vector<Row> rows = {
      {"one night", {true, false}},
      {"two nights", {true, false, true, false}},
  };
  writeFirmware("B.bin", 0x1A2B, 1);
  writeFile("B.txt", "Alt-Az 2.05\r\n");
  enterFirmwarePage();
  frame().show();
  const WindowLook frameByDay = lookOf(frame());
  const WindowLook boxByDay = messageBoxLook();
  QWidget& helpByDay = openHelp();
  const WindowLook helpLookByDay = lookOf(helpByDay);
  const QImage helpPicture = helpByDay.grab().toImage();
  helpByDay.close();
  std::unique_ptr<Step4> pageByDay = makeProgramPage();
  enter(*pageByDay);
  const WindowLook programPageByDay = lookOf(*pageByDay);
  const QImage programPagePicture = pageByDay->grab().toImage();
  pageByDay.reset();
  EXPECT_GT(pixelsNotRed(frame()), 1000) << "the day look is grey and white";

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Step4> madeAtStart = makeProgramPage();
    for (bool on : row.switches) applyNightLook(on);
    ASSERT_FALSE(nightLookOn());

    // As at start-up: nothing of the night is left on the program.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles));
    EXPECT_EQ(QApplication::palette().resolveMask(), 0U) << "the desktop's own palette";

    EXPECT_EQ(lookChanges(frameByDay, lookOf(frame())), std::vector<std::string>{})
        << "the frame and the firmware page";
    EXPECT_EQ(lookChanges(programPageByDay, lookOf(*madeAtStart)), std::vector<std::string>{})
        << "the program page made at start-up";
    EXPECT_TRUE(madeAtStart->grab().toImage() == programPagePicture) << "the program page made at start-up";
    std::unique_ptr<Step4> madeAfter = makeProgramPage();
    enter(*madeAfter);
    EXPECT_EQ(lookChanges(programPageByDay, lookOf(*madeAfter)), std::vector<std::string>{})
        << "a program page made after the night";
    EXPECT_TRUE(madeAfter->grab().toImage() == programPagePicture) << "a program page made after the night";
    EXPECT_EQ(lookChanges(boxByDay, messageBoxLook()), std::vector<std::string>{}) << "a message box";
    QWidget& help = openHelp();
    EXPECT_EQ(lookChanges(helpLookByDay, lookOf(help)), std::vector<std::string>{}) << "the help window";
    EXPECT_TRUE(help.grab().toImage() == helpPicture) << "the help window with its links";
    help.close();
  }
}

// A night after a day is as red as the first.
TEST_F(NightLook, NightFallsAgainAfterADay) {
  enterFirmwarePage();
  frame().show();
  std::unique_ptr<Step4> programPage = makeProgramPage();
  applyNightLook(true);
  applyNightLook(false);
  applyNightLook(true);
  EXPECT_EQ(pixelsNotRed(frame()), 0) << "the frame and the firmware page";
  enter(*programPage);
  EXPECT_EQ(pixelsNotRed(*programPage), 0) << "the program page";
  int boxNotRed = -1;
  static_cast<void>(messageBoxLook(&boxNotRed));
  EXPECT_EQ(boxNotRed, 0) << "a message box";
  QWidget& help = openHelp();
  EXPECT_EQ(pixelsNotRed(help), 0) << "the help window";
  help.close();
}

TEST_F(NightLook, EveryWindowIsRedOnBlackAtNightAndGreyByDay) {
  writeFirmware("B.bin", 0x1A2B, 1);
  writeFile("B.txt", "Alt-Az 2.05\r\n");
  enterFirmwarePage();
  QWidget& window = frame();
  window.show();
  EXPECT_GT(pixelsNotRed(window), 1000) << "the day look is grey and white";

  applyNightLook(true);
  EXPECT_TRUE(nightLookOn());
  EXPECT_EQ(pixelsNotRed(window), 0) << "the firmware page";
  back();
  EXPECT_EQ(pixelsNotRed(window), 0) << "the port page";

  int messageBoxNotRed = -1;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    messageBoxNotRed = pixelsNotRed(*box);
    box->close();
  });
  QtPrompter("Pylorn").ask({PromptKind::NoPortChosen, "No COM port was specified!"}, PromptIcon::Exclamation);
  EXPECT_EQ(messageBoxNotRed, 0) << "a message box with its icon";

  showHelpFrom(std::string(PYLORN_BIN_DIR) + "/help", "Step3.htm");
  QWidget* help = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->findChild<QTextBrowser*>()) help = top;
  }
  ASSERT_NE(help, nullptr) << "the help window";
  EXPECT_FALSE(help->findChild<QTextBrowser*>()->toPlainText().isEmpty());
  EXPECT_EQ(pixelsNotRed(*help), 0) << "the help window";
  help->close();

  frmHCerror instructions;
  instructions.show();
  EXPECT_EQ(pixelsNotRed(instructions), 0) << "the programming-mode instructions with their picture";
  instructions.close();

  applyNightLook(false);
  EXPECT_GT(pixelsNotRed(window), 1000) << "day again";
}

// The welcome page's box and the key share one switch.
TEST_F(NightLook, TheWelcomePageBoxSwitchesTheLook) {
  NightSwitch night;
  Step1 page(*this, &night);
  QCheckBox* box = page.chkNightMode();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Night &mode"));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(page.rect().contains(box->geometry()));

  box->click();
  EXPECT_TRUE(night.isOn());
  EXPECT_TRUE(nightLookOn());
  night.toggle();  // as the key does
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(nightLookOn());
  EXPECT_EQ(Step1(*this).chkNightMode(), nullptr) << "no box without a switch";
}

}  // namespace
