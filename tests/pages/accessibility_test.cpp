// What a screen reader and the keyboard find in the frame and its pages: a name for every
// control without text of its own, labels tied to their lists, Alt + a caption's first letter.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "pagesfixture.h"

namespace {

class Accessibility : public PagesFixture {
 protected:
  // The controls of the window shown that have no text of their own and no name for it.
  std::vector<std::string> unnamedControls() {
    std::vector<std::string> unnamed;
    for (QWidget* widget : frame().findChildren<QWidget*>()) {
      if (!widget->isVisible()) continue;
      const auto* label = qobject_cast<QLabel*>(widget);
      const bool textless = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                            qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QProgressBar*>(widget) ||
                            (label && label->text().isEmpty() && !label->pixmap().isNull());
      if (textless && widget->accessibleName().isEmpty())
        unnamed.push_back(widget->metaObject()->className());
    }
    return unnamed;
  }
  // Presses Alt + `letter` as the frame's shortcut sees it.
  void pressAlt(char letter) {
    const QKeySequence key(QStringLiteral("Alt+") + QChar::fromLatin1(letter));
    for (QShortcut* shortcut : frame().findChildren<QShortcut*>()) {
      if (shortcut->key() == key) emit shortcut->activated();
    }
  }
};

TEST_F(Accessibility, EveryControlWithoutTextHasAName) {
  writeFirmware("B.bin", 0x1A2B, 1);
  frame().show();
  next();
  EXPECT_EQ(unnamedControls(), std::vector<std::string>{}) << "the port page";
  EXPECT_EQ(step2->cboComPort()->accessibleName(), QStringLiteral("Serial port"));
  choosePort("COM3");
  next();
  ASSERT_EQ(step(), 3);
  EXPECT_EQ(unnamedControls(), std::vector<std::string>{}) << "the firmware page";
  EXPECT_EQ(step3->Label1()->buddy(), step3->lstFirmware());
  EXPECT_FALSE(step3->txtFirmware()->accessibleName().isEmpty());
  EXPECT_NE(step3->txtFirmware()->accessibleName(), step3->txtStatus()->accessibleName());
}

TEST_F(Accessibility, AltAndTheCaptionsFirstLetterClicksTheButtonWhoseCaptionStaysAsDocumented) {
  writeFirmware("B.bin", 0x1A2B, 1);
  pressAlt('N');
  EXPECT_EQ(step(), 2);
  pressAlt('B');
  EXPECT_EQ(step(), 1);
  pressAlt('B');
  EXPECT_EQ(step(), 1) << "Back is disabled on the first page";
  EXPECT_EQ(frame().buttonWidget(WizardButton::StepFwd)->text(), QStringLiteral("Next  >"));
  EXPECT_EQ(frame().buttonWidget(WizardButton::StepBack)->text(), QStringLiteral("<  Back"));
  EXPECT_EQ(frame().buttonWidget(WizardButton::StepFwd)->accessibleDescription(),
            QStringLiteral("Shortcut: Alt+N"));

  // The terminate button's key follows its caption.
  enterFirmwarePage();
  next();
  ASSERT_EQ(step(), 4);
  EXPECT_EQ(frame().buttonWidget(WizardButton::Terminate)->text(), QStringLiteral("Finish"));
  EXPECT_EQ(frame().buttonWidget(WizardButton::Terminate)->toolTip(), QStringLiteral("Alt+F"));
}

}  // namespace
