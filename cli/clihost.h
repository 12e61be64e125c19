#pragma once

#include <functional>
#include <utility>

#include "platform/qt/qthost.h"

// The real clock and event processing, plus Ctrl+C: a press recorded by platform/interrupts is
// handed to `onInterrupt` from the next processEvents(), where the wizard would have handled a
// click on its Cancel button. The engine processes events in every wait, so the press is seen
// within a few milliseconds.
class CliHost : public QtHost {
 public:
  void setInterruptHandler(std::function<void()> onInterrupt) { m_onInterrupt = std::move(onInterrupt); }
  void processEvents() override;

 private:
  std::function<void()> m_onInterrupt;
};
