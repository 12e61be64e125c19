#include "platform/window/qtprompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include "platform/window/nightlook.h"
#include "platform/window/qttext.h"

namespace {

// What a box closed without a button returns.
constexpr int kNoButton = -1;

QMessageBox::Icon toQt(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Exclamation:
      return QMessageBox::Warning;
    case PromptIcon::Question:
      return QMessageBox::Question;
    case PromptIcon::Critical:
      return QMessageBox::Critical;
    case PromptIcon::Information:
      return QMessageBox::Information;
    case PromptIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::OK:
      return QMessageBox::Ok;
    case PromptButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::StandardButton toQt(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::OK:
      return QMessageBox::Ok;
    case PromptAnswer::Yes:
      return QMessageBox::Yes;
    case PromptAnswer::No:
      return QMessageBox::No;
    case PromptAnswer::Cancel:
      return QMessageBox::Cancel;
    case PromptAnswer::Retry:
      return QMessageBox::Retry;
  }
  return QMessageBox::Ok;
}

PromptAnswer fromQt(int button, PromptButtons buttons) {
  switch (button) {
    case QMessageBox::Ok:
      return PromptAnswer::OK;
    case QMessageBox::Yes:
      return PromptAnswer::Yes;
    case QMessageBox::No:
      return PromptAnswer::No;
    case QMessageBox::Retry:
      return PromptAnswer::Retry;
    case QMessageBox::Cancel:
      return PromptAnswer::Cancel;
  }
  // The box was closed without a button: the answer that cancels or declines.
  switch (buttons) {
    case PromptButtons::OK:
      return PromptAnswer::OK;
    case PromptButtons::YesNo:
      return PromptAnswer::No;
    default:
      return PromptAnswer::Cancel;
  }
}

// A question of Yes and No has no answer for Escape or the close box: one of the two must be
// chosen (a stray Escape on the retry question would give up a half-written run), unless No
// leaves everything as it is. Boxes with OK or Cancel keep Escape.
class MessageBox : public QMessageBox {
 public:
  MessageBox(const Prompt& prompt, QWidget* parent)
      : QMessageBox(toQt(prompt.icon), latin1Text(prompt.title), latin1Text(prompt.text),
                    toQt(prompt.buttons), parent),
        m_mustAnswer(prompt.buttons == PromptButtons::YesNo && !prompt.escapeAnswersNo) {
    setDefaultButton(toQt(prompt.defaultButton));
    if (prompt.buttons == PromptButtons::YesNo && prompt.escapeAnswersNo) setEscapeButton(QMessageBox::No);
    // The desktop's yellow and blue icons would dazzle eyes used to the dark.
    if (nightLookOn() && !iconPixmap().isNull()) setIconPixmap(nightTinted(iconPixmap()));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (m_mustAnswer && event->matches(QKeySequence::Cancel)) return event->accept();
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (m_mustAnswer) return event->ignore();
    QMessageBox::closeEvent(event);
  }

 private:
  bool m_mustAnswer;
};

}  // namespace

PromptAnswer QtPrompter::show(const Prompt& prompt) {
  if (m_tell) {
    m_tell(prompt);
    return fromQt(kNoButton, prompt.buttons);
  }
  MessageBox box(prompt, QApplication::activeWindow());
  m_openBoxes.push_back(&box);
  const int button = box.exec();
  m_openBoxes.pop_back();
  return fromQt(button, prompt.buttons);
}

void QtPrompter::stopAsking(std::function<void(const Prompt&)> tell) {
  m_tell = std::move(tell);
  for (QMessageBox* box : m_openBoxes) box->done(kNoButton);
}
