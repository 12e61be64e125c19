#include "engine/replywait.h"

#include <algorithm>

#include "engine/protocol.h"

namespace {

// A wait while output is queued comes back at least this often, to see whether it still moves.
constexpr int kShortestWaitMs = 20;
// Output the port may hold before a write returns: about a quarter second of line time.
constexpr int kMostQueued = 512;
// Output held back this long (XOFF that never ends) is left to the wait for the run's "#".
constexpr int kHeldOutputMs = protocol::kProgramRun.timeoutMs;
// A reply with no more than this still to come is waited for byte by byte.
constexpr int64_t kFewBytes = 16;
// How long after its line time the rest of a reply is looked for, in case it ended early.
constexpr int64_t kReplyGraceMs = 100;
// A rest through a reply ends this long before its last byte is due, so that a late timer or a
// late start costs nothing: the last few bytes are waited for as they come.
constexpr int64_t kRestMarginMs = 10;

}  // namespace

ReplyWait::ReplyWait(SerialPort& port, Host& host, int baud) : m_port(port), m_host(host), m_wire(baud) {}

void ReplyWait::reset() {
  m_wire.reset(m_host.tickCount());
  m_outputSeen = 0;
  m_queuedAtMost = 0;
}

void ReplyWait::wrote(int64_t writtenAt, int size, bool untilCarried) {
  m_wire.wrote(writtenAt, size);
  m_outputMovedAt = writtenAt;
  m_outputSeen = -1;  // whatever the port reports next counts as movement
  m_queuedAtMost += size;
  // Progress counts what was handed over, so a block returns only once the line can have carried
  // all of it but what the port still reports queued, and little is queued: a pseudo-terminal
  // takes a whole run at once, a driver may hold kilobytes, and neither is the line. Output held
  // back for a whole reply time-out (XOFF that never ends) is left to the reply's own wait.
  while (m_port.isOpen() && !m_port.linkLost()) {
    const int64_t now = m_host.tickCount();
    const auto ahead = [&] { return untilCarried ? m_wire.bytesAhead(now) : 0; };
    if (ahead() == 0 && m_queuedAtMost <= kMostQueued) return;
    const int queued = outputQueued();
    if (queued <= kMostQueued && ahead() <= queued) return;
    if (m_wire.heldForMs(now) >= kHeldOutputMs) return;
    // Sleep until the line should have taken the excess; a queue held by XOFF is seen on waking.
    const int64_t excess = std::max<int64_t>(ahead() - queued, queued - kMostQueued);
    const int ms = static_cast<int>(std::max<int64_t>(m_wire.lineMs(excess), 1));
    if (queued > kMostQueued) {
      // Held output is looked at often, so that little of the hold passes for line time.
      m_port.waitWritable(m_wire.heldForMs(now) > 0 ? kShortestWaitMs : std::max(ms, kShortestWaitMs));
    } else {
      m_port.rest(ms);  // only the line's clock is awaited; nothing is due from the port
    }
    m_host.processEventsIfDue();
  }
}

int ReplyWait::outputQueued() {
  m_queuedAtMost = m_port.bytesToWrite();
  m_wire.sawQueue(m_host.tickCount(), m_queuedAtMost);
  return m_queuedAtMost;
}

void ReplyWait::beginReply() {
  m_waitStart = m_host.tickCount();
  m_replyBeganAt = -1;
  m_replyRested = false;
}

bool ReplyWait::awaitMore(size_t received, int timeoutMs) {
  noteReplyBegan(received);
  const int64_t left = timeoutStart() + timeoutMs - m_host.tickCount();
  if (left <= 0) return false;
  if (restThroughReply(received, left)) return true;
  // The wait handles the user's events meanwhile.
  m_port.waitReadable(static_cast<int>(std::min({left, outputWatchMs(), restWatchMs(received)})));
  return true;
}

int64_t ReplyWait::timeoutStart() {
  if (m_outputSeen < 0) {
    // The first look since a write: output counts as moving now, whatever the port would say, so
    // it is not asked. All that was written may still be queued, which only brings the next look
    // at the queue forward.
    m_outputSeen = m_queuedAtMost;
    m_outputGuessed = true;
    m_outputMovedAt = m_host.tickCount();
  } else {
    const int pending = m_queuedAtMost > 0 ? outputQueued() : 0;
    // Output gone since the guess left at some moment between the two looks, which the line's
    // own clock bounds better than this look does.
    if (pending != m_outputSeen && (!m_outputGuessed || pending > 0)) m_outputMovedAt = m_host.tickCount();
    m_outputSeen = pending;
    m_outputGuessed = false;
  }
  // While output still moves the clock does not run; output stuck for a whole time-out (the
  // hand control holding XOFF) does end the wait.
  const int64_t lineFree = (m_wire.busyUntilUs() + 999) / 1000;
  return std::max({m_waitStart, m_outputMovedAt, lineFree});
}

int64_t ReplyWait::outputWatchMs() const {
  // The time-out only runs once output stops moving, so while some is queued (as timeoutStart()
  // last saw it) the wait wakes when the line should have carried it, to look.
  return m_outputSeen > 0 ? std::max<int64_t>(m_wire.lineMs(m_outputSeen), kShortestWaitMs) : INT64_MAX;
}

int64_t ReplyWait::restWatchMs(size_t received) {
  const int64_t toCome = m_expectedReply - static_cast<int64_t>(received);
  // A short reply is awaited whole: a block sum's three bytes wake the wait once, not three
  // times. A long one only once its first byte is in, for when the line is fast the rest comes
  // with it; and its last few bytes as they come.
  const bool shortReply = m_expectedReply <= kFewBytes;
  if (toCome <= 1 || (!shortReply && (received == 0 || toCome <= kFewBytes))) return INT64_MAX;
  m_port.expectBytes(static_cast<int>(toCome));
  return m_wire.lineMs(toCome) + kReplyGraceMs;
}

void ReplyWait::noteReplyBegan(size_t received) {
  if (received == 0 || m_replyBeganAt >= 0) return;
  m_replyBeganAt = m_host.tickCount();
  m_replyBeganWith = received;
}

bool ReplyWait::restThroughReply(size_t received, int64_t left) {
  const int64_t toCome = m_expectedReply - static_cast<int64_t>(received);
  const int64_t restMs = m_wire.lineMs(toCome) - kRestMarginMs;
  if (!m_linePaced || m_replyRested || received == 0 || restMs < kRestMarginMs) return false;
  m_replyRested = true;
  m_port.rest(static_cast<int>(std::min(left, restMs)));
  // The whole rest in before its line time is up: the line does not hold bytes to its rate.
  if (m_port.bytesWaiting() >= toCome) m_linePaced = false;
  return true;
}

void ReplyWait::replyEnded(size_t replyBytes) {
  // Learns whether the line carries bytes at its rate: the reply's bytes after the first came no
  // faster than half that rate. A reply that came whole, or after a rest (judged there), says
  // nothing new about the line.
  if (m_replyBeganAt < 0 || m_replyRested) return;
  const int64_t afterFirst = static_cast<int64_t>(replyBytes - m_replyBeganWith);
  if (afterFirst <= kFewBytes) return;
  m_linePaced = 2 * (m_host.tickCount() - m_replyBeganAt) >= m_wire.lineMs(afterFirst);
}
