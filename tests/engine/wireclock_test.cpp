#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/link.h"
#include "support/virtualhost.h"

namespace {

// XOFF from `from` to `to`, in ms of the virtual clock.
using Pause = std::pair<int64_t, int64_t>;

// A serial line that carries 1 920 bytes a second on the virtual clock and nothing while the far
// end holds XOFF. Like a UART's driver it reports what it has not yet sent; like a
// pseudo-terminal it may instead take everything at once and report nothing queued, except what
// was written while XOFF held it.
class LineRatePort : public SerialPort {
 public:
  LineRatePort(Host& host, bool hidesQueue, std::vector<Pause> pauses)
      : m_host(host), m_hidesQueue(hidesQueue), m_pauses(std::move(pauses)) {}

  // The clock's rate is the line's: the link must have asked for 19 200 baud with XON/XOFF.
  void setSettings(const LineSettings& settings) override { m_baud = settings.baud; }
  void setSoftwareFlowControl(bool on) override { m_xonXoff = on; }
  void setPortName(const std::string&) override {}
  void setBufferSizes(int, int) override {}
  bool open() override { return m_open = m_baud == 19200 && m_xonXoff; }
  SerialOpenError lastOpenError() const override { return SerialOpenError::None; }
  void close() override { m_open = false; }
  bool isOpen() const override { return m_open; }
  int bytesWaiting() override { return 0; }
  int read(uint8_t*, int) override { return 0; }
  bool write(const uint8_t*, int size) override {
    advance();
    (held() ? m_shown : m_taken) += size;
    return true;
  }
  int bytesToWrite() override {
    advance();
    return m_hidesQueue ? m_shown : m_shown + m_taken;
  }
  bool waitReadable(int ms) override { return m_host.sleep(ms), false; }
  void rest(int ms) override { m_host.sleep(ms); }
  void waitWritable(int ms) override { m_host.sleep(std::max(ms, 1)); }
  bool linkLost() const override { return false; }
  std::string devicePath() const override { return "/dev/ttyS0"; }

  // What the line can have carried since `startMs`: its rate, XOFF time not counted.
  int64_t capacitySince(int64_t startMs) const {
    int64_t lineTime = m_host.tickCount() - startMs;
    for (const auto& [from, to] : m_pauses) {
      lineTime -= std::max<int64_t>(std::min(to, m_host.tickCount()) - std::max(from, startMs), 0);
    }
    return lineTime * 1920 / 1000;
  }
  int reportedQueue() { return bytesToWrite(); }

 private:
  bool heldAt(int64_t ms) const {
    return std::any_of(m_pauses.begin(), m_pauses.end(),
                       [ms](const Pause& p) { return ms >= p.first && ms < p.second; });
  }
  bool held() const { return heldAt(m_host.tickCount()); }
  // Carries bytes millisecond by millisecond up to now.
  void advance() {
    for (; m_at < m_host.tickCount(); ++m_at) {
      if (heldAt(m_at)) continue;
      // Output released by XON reaches the line behind what went before it.
      m_taken += std::exchange(m_shown, 0);
      m_credit = m_taken > 0 ? m_credit + 1920 : 0;
      const int carried = std::min<int>(m_taken, static_cast<int>(m_credit / 1000));
      m_taken -= carried;
      m_credit -= carried * 1000;
    }
  }

  Host& m_host;
  bool m_hidesQueue;
  std::vector<Pause> m_pauses;
  int m_baud = 0;
  bool m_xonXoff = false;
  bool m_open = false;
  int64_t m_at = 0;
  int m_taken = 0;  // on its way along the line
  int m_shown = 0;  // written while XOFF held the line, still in the port's queue
  int64_t m_credit = 0;
};

TEST(WireClock, ProgressNeverRunsAheadOfTheLine) {
  struct Case {
    const char* name;
    bool hidesQueue;
    std::vector<Pause> pauses;  // relative to the run's start
    // Bytes of line time that XOFF can pass for in the whole run: a port that reports nothing
    // queued hides the start of each hold until the next write, and its end until the next look.
    int unseen;
  };
  const Case cases[] = {
      {"UART driver", false, {}, 0},
      {"UART driver, hand control pausing with XOFF",
       false,
       {{3000, 6000}, {12000, 16500}, {20000, 20300}},
       0},
      {"pseudo-terminal", true, {}, 0},
      {"pseudo-terminal, hand control pausing with XOFF",
       true,
       {{3000, 6000}, {12000, 16500}, {20000, 20300}},
       3 * (256 + 64)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    VirtualHost host;
    // The run begins after status and a 9 s erase: an old port with a clock of its own.
    constexpr int64_t kStart = 12000;
    std::vector<Pause> pauses;
    for (const auto& [from, to] : row.pauses) pauses.emplace_back(kStart + from, kStart + to);
    LineRatePort port(host, row.hidesQueue, pauses);
    HandControlLink link(port, host);
    ASSERT_TRUE(link.openPort("COM1"));
    host.sleep(static_cast<int>(kStart));

    const uint8_t block[256] = {};
    int64_t counted = 0;
    for (int k = 0; k < 256; ++k) {
      ASSERT_EQ(link.writeBytes(block, 256), LinkOutcome::Answered);
      counted += 256;
      const int64_t capacity = port.capacitySince(kStart);
      if (counted > capacity + port.reportedQueue() + row.unseen ||
          counted > capacity + 512 + 256 + row.unseen) {
        ADD_FAILURE() << "block " << k << " counted as sent at " << host.tickCount() - kStart
                      << " ms: " << counted << " bytes; the line can have carried " << capacity
                      << ", the port reports " << port.reportedQueue() << " queued";
        break;
      }
    }
    int64_t pausedMs = 0;
    for (const auto& [from, to] : row.pauses) pausedMs += to - from;
    EXPECT_GE(host.tickCount() - kStart, 65536 * 1000 / 1920 - 1000 + pausedMs)
        << "the run took its line time";
  }
}

}  // namespace
