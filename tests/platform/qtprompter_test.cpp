// The real message boxes, offscreen: what Escape and the close box answer.
#include "platform/window/qtprompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

namespace {

TEST(QtPrompter, EscapeAndTheCloseBoxAnswerOnlyABoxThatHasCancelOrOK) {
  struct Row {
    const char* name;
    PromptButtons buttons;
    bool escapeAnswers;
    PromptAnswer answer;  // Escape's answer, or the Yes clicked afterwards
  };
  const Row rows[] = {
      {"Yes/No must be answered", PromptButtons::YesNo, false, PromptAnswer::Yes},
      {"Yes/No/Cancel: Escape cancels", PromptButtons::YesNoCancel, true, PromptAnswer::Cancel},
      {"Retry/Cancel: Escape cancels", PromptButtons::RetryCancel, true, PromptAnswer::Cancel},
      {"OK: Escape is OK", PromptButtons::OK, true, PromptAnswer::OK},
  };
  QtPrompter prompter("Pylorn");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool openAfterEscape = false, openAfterClose = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
      openAfterEscape = box->isVisible();
      if (!openAfterEscape) return;
      box->close();
      openAfterClose = box->isVisible();
      if (openAfterClose) box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompter.ask({PromptKind::ProgramUpdateOffer, "Go on?"}, PromptIcon::Question, row.buttons),
              row.answer);
    EXPECT_EQ(openAfterEscape, !row.escapeAnswers);
    EXPECT_EQ(openAfterClose, !row.escapeAnswers);
  }
}

// "Are you sure you want to Exit the program?": No keeps everything as it is, so Escape and the
// close box answer it.
TEST(QtPrompter, EscapeAndTheCloseBoxAnswerNoWhereNoChangesNothing) {
  QtPrompter prompter("Pylorn");
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "close box");
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      if (byEscape) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
      } else {
        box->close();
      }
      if (box->isVisible()) box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(
        prompter.askYesOrKeep({PromptKind::ExitProgram, "Leave?"}, PromptIcon::Question, PromptAnswer::Yes),
        PromptAnswer::No);
  }
}

// A program ending on a signal: the box open then is closed with the answer that declines, and
// no further box is shown; their texts go to the program's output instead.
TEST(QtPrompter, StopAskingClosesTheOpenBoxDecliningAndShowsNoMore) {
  QtPrompter prompter("Pylorn");
  std::vector<std::string> told;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
    prompter.stopAsking([&](const Prompt& prompt) { told.push_back(prompt.text); });
  });
  EXPECT_EQ(prompter.ask({PromptKind::RetryRun, "Retry Block?"}, PromptIcon::Critical, PromptButtons::YesNo),
            PromptAnswer::No);
  EXPECT_TRUE(told.empty());

  struct Row {
    PromptButtons buttons;
    PromptAnswer answer;
  };
  for (const Row& row :
       {Row{PromptButtons::YesNo, PromptAnswer::No}, Row{PromptButtons::YesNoCancel, PromptAnswer::Cancel},
        Row{PromptButtons::RetryCancel, PromptAnswer::Cancel}, Row{PromptButtons::OK, PromptAnswer::OK}}) {
    bool boxShown = false;
    QTimer::singleShot(0, [&] { boxShown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(
        prompter.ask({PromptKind::ProgramUpdateOffer, "Install it?"}, PromptIcon::Question, row.buttons),
        row.answer);
    QApplication::processEvents();
    EXPECT_FALSE(boxShown);
  }
  EXPECT_EQ(told, std::vector<std::string>(4, "Install it?"));
}

}  // namespace
