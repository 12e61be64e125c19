#pragma once

#include <cstdint>

// What the serial line can have carried of the bytes written to it. At 19 200 baud, 8N1, a byte
// takes ten bit times, 1 920 bytes a second, and none leaves while the hand control holds XOFF.
// Drivers and pseudo-terminals take writes long before the line has carried them, and some report
// nothing queued; this clock is what progress and reply time-outs trust instead.
//
// A run of output begins when a write finds the line idle by this clock. Time in which the port
// reported queued output that did not move (XOFF) does not count as line time.
class WireClock {
 public:
  explicit WireClock(int baud) : m_baud(baud) {}

  // Forgets all output: the port was opened anew.
  void reset(int64_t nowMs);
  // `bytes` were handed to the port at `nowMs`.
  void wrote(int64_t nowMs, int bytes);
  // The port reported `queued` bytes not yet on the line at `nowMs`. The time since the last
  // report counts as held when some were queued and none of them left.
  void sawQueue(int64_t nowMs, int queued);

  // Bytes of the current run the line cannot yet have carried at `nowMs` (0 when idle).
  int64_t bytesAhead(int64_t nowMs) const;
  // When the line, never held, would have carried everything written, in microseconds of the
  // same clock. A reply wait adds time in which output was held by watching the queue itself.
  int64_t busyUntilUs() const;
  // Milliseconds since queued output was last seen to move (0 while it moves or nothing waits).
  int64_t heldForMs(int64_t nowMs) const;
  // Milliseconds the line needs to carry `bytes`, rounded up.
  int64_t lineMs(int64_t bytes) const;

 private:
  int m_baud;
  int64_t m_runStartMs = 0;     // when the current run of output began
  int64_t m_runBytes = 0;       // bytes written since then
  int64_t m_heldMs = 0;         // time since then in which queued output did not move
  int64_t m_written = 0;        // every byte written since the reset
  int64_t m_portCarried = 0;    // what the port had passed on at its last report
  int64_t m_lastReportMs = -1;  // when it last reported (-1: not since the reset)
  int64_t m_movedAtMs = 0;      // when queued output was last seen to move
  bool m_anyQueued = false;     // the last report had output queued
};
