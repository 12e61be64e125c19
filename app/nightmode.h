#pragma once

#include <QPointer>
#include <QShortcut>

#include "platform/window/nightlook.h"

class QWidget;
struct AppSettings;

// The night look as the program keeps it: taken from the settings at start-up, switched by the
// welcome page's box (through `nightSwitch()`) and by Ctrl+Shift+N in any of the program's
// windows, and remembered in the settings (written to Pylorn.ini at shutdown).
class NightMode {
 public:
  explicit NightMode(AppSettings& settings);

  NightSwitch& nightSwitch() { return m_switch; }
  // Once the settings are read: applies the look they keep and listens for the key in the
  // windows of `window`'s program.
  void startUp(QWidget& window);

 private:
  AppSettings& m_settings;
  NightSwitch m_switch;
  QPointer<QShortcut> m_key;  // the window's: it goes with the window, before or after this
};
