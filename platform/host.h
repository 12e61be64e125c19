#pragma once

#include <cstdint>

// Time and event processing for code that waits. Production runs the Qt event loop and a
// steady clock; tests use a virtual clock in which sleeping costs no real time.
class Host {
 public:
  virtual ~Host() = default;

  // Runs whatever user-interface events are pending (a Cancel click, a repaint) and returns.
  virtual void processEvents() = 0;
  // The same for loops that ask at every step (an exchange with the hand control), which a host
  // may put off: the window's runs the events only once its last turn is a frame old, and
  // pylorn-cli's, with no window, only takes a Ctrl+C recorded meanwhile.
  virtual void processEventsIfDue() { processEvents(); }
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual int64_t tickCount() = 0;
  // Pauses the caller for `ms` milliseconds; the window stays live meanwhile.
  virtual void sleep(int ms) = 0;
};
