#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <utility>

// Hands each stop signal that platform/interrupts recorded (SIGINT, SIGTERM, SIGHUP) to a
// handler, from the event loop: the signal wakes the loop at once, even in the middle of a long
// wait, and the handler runs where a click on Cancel would run. Arming the signals is the
// owner's business (armInterrupts).
class InterruptWatch {
 public:
  InterruptWatch();

  // `onInterrupt` gets the signal's number; while none is set, a signal recorded is dropped.
  void setHandler(std::function<void(int)> onInterrupt) { m_onInterrupt = std::move(onInterrupt); }
  // Hands over a signal recorded and not yet seen: for a caller that has just processed events.
  void takePending();

 private:
  std::function<void(int)> m_onInterrupt;
  std::unique_ptr<QSocketNotifier> m_wakeNotifier;
};
