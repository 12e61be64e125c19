#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <utility>

#include "platform/qt/qthost.h"

// The real clock and event processing, plus Ctrl+C: a press recorded by platform/interrupts is
// handed to `onInterrupt` where the wizard would have handled a click on its Cancel button. The
// press wakes the event loop the engine sleeps in, so it is seen at once, even in a long wait.
class CliHost : public QtHost {
 public:
  CliHost();
  // `onInterrupt` gets the signal (SIGINT, SIGTERM, SIGHUP).
  void setInterruptHandler(std::function<void(int)> onInterrupt) { m_onInterrupt = std::move(onInterrupt); }
  void processEvents() override;

 private:
  void takePress();

  std::function<void(int)> m_onInterrupt;
  std::unique_ptr<QSocketNotifier> m_pressNotifier;
};
