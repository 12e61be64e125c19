// The night look: red on black in the frame and its pages, message boxes and the help window,
// switched by the welcome page's box; the documented grey look otherwise.
#include "platform/window/nightlook.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTextBrowser>
#include <QTimer>

#include "pages/window/hcerror.h"
#include "pages/window/step1.h"
#include "pagesfixture.h"
#include "platform/window/helpviewer.h"
#include "platform/window/qtprompter.h"
#include "support/redlight.h"

namespace {

class NightLook : public PagesFixture {
 protected:
  ~NightLook() override { applyNightLook(false); }
};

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
  QtPrompter("Pylorn").ask("No COM port was specified!", PromptIcon::Exclamation);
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
