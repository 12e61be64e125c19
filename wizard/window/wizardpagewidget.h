#pragma once

#include <QWidget>
#include <set>

#include "wizard/wizardcontroller.h"
#include "wizard/wizardpage.h"

// The base of every page window in the Qt program: a borderless widget that implements
// IWizardPage and previews the keys of all its controls, as the frame's keyboard rules need.
//
// Keys: every key released anywhere in the page reaches `Form_KeyUp` before the control that has
// the focus; by default it goes on to the frame's `TranslateKey`, so Enter moves one step,
// Escape asks to close and Alt+Left/Right step. Enter and Escape belong to the frame: their
// presses never reach the page's controls, and a release counts only when its press happened in
// the page too (an Enter pressed on a frame button that moved the focus here does nothing more).
//
// Derived pages take the controller in their constructor, set their fixed size there, and
// implement BeforePageShow and BeforePageHide (see IWizardPage).
class WizardPageWidget : public QWidget, public IWizardPage {
  Q_OBJECT

 public:
  explicit WizardPageWidget(IWizardController& controller);

  IWizardController& controller() const { return m_controller; }

 protected:
  // A key released in the page, as a Windows key code with the mask 1 Shift, 2 Ctrl, 4 Alt.
  // Setting `keyCode` to 0 keeps the release from the control. The default passes the key to
  // the frame's TranslateKey.
  virtual void Form_KeyUp(int& keyCode, int shift);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void preview(QObject* object);
  bool inThisWindow(QObject* object) const;
  bool keyPressed(QKeyEvent& event);
  bool keyReleased(QKeyEvent& event);

  IWizardController& m_controller;
  std::set<int> m_pressedKeys;  // Qt key codes pressed in the page and not yet released
};
