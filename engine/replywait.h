#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/wireclock.h"
#include "platform/host.h"
#include "platform/serialport.h"

// The waiting and pacing of the link to the hand control: what the line can have carried of what
// was written, when a reply's time-out starts to count, and how long each wait for a reply may
// sleep. Every wait sleeps until the port has news (through most of a long reply on a line that
// carries it at its pace, without looking at the port at all) and handles the user's events
// meanwhile, so the window stays alive and a Cancel click gets through.
//
// A reply time-out that follows a write starts only once the written bytes can have reached the
// hand control: when the port reports its output drained and the bytes' time on the line has
// passed. Drivers accept writes long before the line has carried them, and a slow line must never
// look like a silent hand control.
class ReplyWait {
 public:
  // Waits on `port` through `host`, for a line of `baud` baud (8N1); both must outlive it.
  ReplyWait(SerialPort& port, Host& host, int baud);

  // Forgets all output: the port was opened anew.
  void reset();
  // `size` bytes were handed to the port at `writtenAt`. Returns once little of what was written
  // is queued in the port and, when `untilCarried`, the line can have carried all of it but what
  // the port reports queued (unless the hand control has held the line for 5 s: that is left to
  // the reply's own wait).
  void wrote(int64_t writtenAt, int size, bool untilCarried);

  // The reply awaited next is `bytes` long, its "#" included; 0: its length is not known.
  void expectReply(int bytes) { m_expectedReply = bytes; }
  // A wait for a reply begins now.
  void beginReply();
  // With `received` bytes of the reply taken, sleeps until more of it may be in. False, without
  // sleeping, once `timeoutMs` has passed since the written bytes can have left; output that
  // still moves toward the line holds that clock back, output stuck for a whole time-out does not.
  bool awaitMore(size_t received, int timeoutMs);
  // The reply's "#" came, `replyBytes` bytes in all with it.
  void replyEnded(size_t replyBytes);

 private:
  // Output still queued in the port (ours and the driver's); asks the port and tells the wire
  // clock.
  int outputQueued();
  // The moment from which the current reply's time-out counts.
  int64_t timeoutStart();
  // How long a reply wait may sleep before looking whether queued output still moves.
  int64_t outputWatchMs() const;
  // How long a reply wait may sleep with `received` bytes of the awaited reply in: while a short
  // reply or much of a long one is still to come, until the rest should have crossed the line
  // (the port is told, so it need not wake for each byte), then a grace for a reply that ended
  // early.
  int64_t restWatchMs(size_t received);
  // Notes when the first `received` bytes of the awaited reply were taken.
  void noteReplyBegan(size_t received);
  // On a line that carries bytes at its rate, sleeps through most of the rest of a long reply
  // without looking at the port (at most `left` ms, the time-out); once a reply. True when it did.
  bool restThroughReply(size_t received, int64_t left);

  SerialPort& m_port;
  Host& m_host;
  // What the line can have carried of what was written.
  WireClock m_wire;
  // The last time our output queue was seen to change, and the size it had then.
  int64_t m_outputMovedAt = 0;
  int m_outputSeen = 0;
  // m_outputSeen is what was written, not what the port said.
  bool m_outputGuessed = false;
  // No more than this is queued: the port's last answer plus what was written since, for the
  // queue only shrinks on its own. Spares asking the port when the answer cannot matter.
  int m_queuedAtMost = 0;
  // The length of the reply awaited, its "#" included; 0 while none is known.
  int m_expectedReply = 0;
  // When the current reply wait began.
  int64_t m_waitStart = 0;
  // When the awaited reply's first bytes were taken (-1: none yet), how many, and whether the
  // wait has rested through it.
  int64_t m_replyBeganAt = -1;
  size_t m_replyBeganWith = 0;
  bool m_replyRested = false;
  // The line carries bytes at its rate, as a serial line does; a pseudo-terminal may hand a
  // whole reply over at once, and a rest would only delay it there. Learned from long replies.
  bool m_linePaced = false;
};
