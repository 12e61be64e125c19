#pragma once

#include <functional>
#include <utility>

#include "platform/qt/interruptwatch.h"
#include "platform/qt/qthost.h"

// The real clock and event processing, plus Ctrl+C: a press recorded by platform/interrupts is
// handed to `onInterrupt` where the wizard would have handled a click on its Cancel button. The
// press wakes the event loop the engine sleeps in, so it is seen at once, even in a long wait.
class CliHost : public QtHost {
 public:
  // `onInterrupt` gets the signal (SIGINT, SIGTERM, SIGHUP).
  void setInterruptHandler(std::function<void(int)> onInterrupt) {
    m_interrupts.setHandler(std::move(onInterrupt));
  }
  void processEvents() override;
  void processEventsIfDue() override;

 private:
  void takeInterrupt();

  InterruptWatch m_interrupts;
};
