/*
 * Watches key events of the page widget and every widget below it in the same window, and passes
 * each completed keystroke, a press followed by its release, to the wizard's TranslateKey as a
 * Windows key code with its modifier mask. Presses are recorded in m_pressedKeys; a release is
 * passed on only when its press was recorded, and the record is cleared when the page hides or
 * focus leaves it. Return, Enter and Escape are consumed on press, so the surrounding window does
 * not act on them.
 */
#include "wizard/window/wizardpagewidget.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>

#include "wizard/window/wizardkeys.h"
#include "wizard/wizard.h"

namespace {

// Return, Enter and Escape are consumed by the page so the surrounding window never acts on them.
bool isFrameKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

}  // namespace

WizardPageWidget::WizardPageWidget(IWizardController& controller)
    : QWidget(nullptr, Qt::FramelessWindowHint), m_controller(controller) {
  setFocusPolicy(Qt::StrongFocus);
  // The filter goes on the page first, then on each widget below it.
  preview(this);
}

void WizardPageWidget::Form_KeyUp(int& keyCode, int shift) {
  m_controller.WizardHandle().TranslateKey(keyCode, shift);
}

// Watches `object` and every widget below it, now and when added later.
void WizardPageWidget::preview(QObject* object) {
  // Children that appear later are caught by the ChildAdded case in eventFilter.
  object->installEventFilter(this);
  for (QObject* child : object->children())
    if (child->isWidgetType()) preview(child);
}

// Popups of the page's controls (a drop-down list) are windows of their own and keep their keys.
bool WizardPageWidget::inThisWindow(QObject* object) const {
  return object->isWidgetType() && static_cast<QWidget*>(object)->window() == window();
}

bool WizardPageWidget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded: {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) preview(child);
      break;
    }
    case QEvent::KeyPress:
      if (inThisWindow(watched)) return keyPressed(*static_cast<QKeyEvent*>(event));
      break;
    case QEvent::KeyRelease:
      if (inThisWindow(watched)) return keyReleased(*static_cast<QKeyEvent*>(event));
      break;
    case QEvent::FocusOut: {
      QWidget* now = QApplication::focusWidget();
      // Focus gone from the page, or from the application, drops recorded presses, so a release
      // after focus comes back is not matched to an old press.
      if (!now || (now != this && !isAncestorOf(now))) m_pressedKeys.clear();
      break;
    }
    default:
      break;
  }
  return false;
}

bool WizardPageWidget::keyPressed(QKeyEvent& event) {
  // Auto-repeated presses are not recorded; the set holds each held key once.
  if (!event.isAutoRepeat()) m_pressedKeys.insert(event.key());
  return isFrameKey(event.key());
}

bool WizardPageWidget::keyReleased(QKeyEvent& event) {
  // Repeats are never passed on, but frame keys are still consumed.
  if (event.isAutoRepeat()) return isFrameKey(event.key());
  // A release whose press was not seen here, such as a key pressed in another window, is not
  // passed on.
  if (m_pressedKeys.erase(event.key()) == 0) return false;
  int keyCode = windowsKeyCode(event);
  if (keyCode == 0) return false;
  Form_KeyUp(keyCode, shiftMask(event));
  // TranslateKey takes the code by reference; the release is consumed only when it set the code to
  // 0.
  return keyCode == 0;
}

void WizardPageWidget::hideEvent(QHideEvent* event) {
  // A hidden page receives no releases, so the keys held at that moment are forgotten.
  m_pressedKeys.clear();
  QWidget::hideEvent(event);
}
