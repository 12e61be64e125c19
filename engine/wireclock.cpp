#include "engine/wireclock.h"

#include <algorithm>

namespace {

constexpr int64_t kBitsPerByte = 10;  // start bit, 8 data bits, stop bit

}  // namespace

void WireClock::reset(int64_t nowMs) {
  *this = WireClock(m_baud);
  m_runStartMs = nowMs;
  m_movedAtMs = nowMs;
}

void WireClock::wrote(int64_t nowMs, int bytes) {
  if (bytesAhead(nowMs) == 0) {
    // The line had carried everything: a new run starts from here.
    m_runStartMs = nowMs;
    m_runBytes = 0;
    m_heldMs = 0;
  }
  m_runBytes += bytes;
  m_written += bytes;
}

void WireClock::sawQueue(int64_t nowMs, int queued) {
  const int64_t carried = m_written - queued;
  const bool moved = carried != m_portCarried;
  if (!moved && m_anyQueued && m_lastReportMs >= 0) m_heldMs += nowMs - m_lastReportMs;
  // Output that was not queued at the last look cannot have been held any longer than since then.
  if (moved || queued == 0 || !m_anyQueued) m_movedAtMs = nowMs;
  m_portCarried = carried;
  m_anyQueued = queued > 0;
  m_lastReportMs = nowMs;
}

int64_t WireClock::bytesAhead(int64_t nowMs) const {
  const int64_t lineTimeMs = std::max<int64_t>(nowMs - m_runStartMs - m_heldMs, 0);
  const int64_t carried = lineTimeMs * m_baud / (kBitsPerByte * 1000);
  return std::max<int64_t>(m_runBytes - carried, 0);
}

int64_t WireClock::busyUntilUs() const {
  return m_runStartMs * 1000 + m_runBytes * kBitsPerByte * 1'000'000 / m_baud;
}

int64_t WireClock::heldForMs(int64_t nowMs) const { return m_anyQueued ? nowMs - m_movedAtMs : 0; }

int64_t WireClock::lineMs(int64_t bytes) const { return (bytes * kBitsPerByte * 1000 + m_baud - 1) / m_baud; }
