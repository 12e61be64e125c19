#include "tools/hcsim/simulatedhandcontrol.h"

#include <algorithm>
#include <utility>

namespace {
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr int64_t kOutOfTurnCheckNs = 10'000'000;
}  // namespace

void SimulatedHandControl::setBufferSizes(int inputBytes, int outputBytes) {
  m_inputBufferSize = inputBytes;
  m_outputBufferSize = outputBytes;
}

bool SimulatedHandControl::open() {
  if (m_open) return true;
  m_lastOpenError = hungUp() ? SerialOpenError::NotFound : m_openFailure;
  if (m_lastOpenError != SerialOpenError::None) return false;
  advanceTo(nowNs());
  m_open = true;
  ++m_openCount;
  return true;
}

void SimulatedHandControl::close() {
  advanceTo(nowNs());
  m_open = false;
  // Unsent output and unread input go with the port.
  m_toLine.clear();
  m_received.clear();
}

int SimulatedHandControl::bytesWaiting() {
  advanceTo(nowNs());
  return m_open && !linkLost() ? readable(nowNs()) : 0;
}

int SimulatedHandControl::read(uint8_t* data, int maxBytes) {
  advanceTo(nowNs());
  if (!m_open || linkLost()) return 0;
  int count = std::min(readable(nowNs()), maxBytes);
  for (int i = 0; i < count; ++i) {
    data[i] = m_received.front().byte;
    m_received.pop_front();
  }
  return count;
}

bool SimulatedHandControl::write(const uint8_t* data, int size) {
  if (!m_open || linkLost()) return false;
  const int64_t now = nowNs();
  advanceTo(now);
  for (int i = 0; i < size; ++i) m_toLine.push_back({data[i], now});
  m_sent.append(reinterpret_cast<const char*>(data), size_t(size));
  advanceTo(now);
  return true;
}

int SimulatedHandControl::bytesToWrite() {
  advanceTo(nowNs());
  return int(m_toLine.size());
}

bool SimulatedHandControl::waitReadable(int ms) {
  ++m_waitCount;
  const int wanted = std::exchange(m_expected, 1);
  if (!m_open) {
    // Time still passes, so a caller that waits on a closed port reaches its time-out.
    m_host.sleep(std::max(ms, 0));
    return false;
  }
  const int64_t now = nowNs();
  advanceTo(now);
  if (linkLost()) return false;  // a hung-up line wakes its reader at once
  if (readable(now) >= wanted) return true;
  const int64_t deadline = now + int64_t(std::max(ms, 0)) * 1'000'000;
  // Run the line and the device ahead until a byte is due or the wait is over; nothing else
  // can touch the port meanwhile, because the caller is inside this wait.
  int64_t due = dueNs(wanted);
  for (int64_t next = nextEvent(); next < due && next <= deadline; next = nextEvent()) {
    step();
    if (hungUp()) {
      m_host.sleep(int((std::max(m_simulatedNs, now) - now + 999'999) / 1'000'000));
      return false;
    }
    due = dueNs(wanted);
  }
  // Sleep in short steps: bytes that arrive out of turn meanwhile (injected by a test's event)
  // wake the reader, as the port's notifier would.
  const int64_t until = std::min(due, deadline);
  while (nowNs() < until && readable(nowNs()) < wanted && !linkLost()) {
    const int64_t step = std::min(until - nowNs(), kOutOfTurnCheckNs);
    m_host.sleep(int((step + 999'999) / 1'000'000));
    advanceTo(nowNs());
  }
  return readable(nowNs()) > 0;
}

void SimulatedHandControl::waitWritable(int ms) {
  ++m_waitCount;
  if (!m_open || linkLost() || m_toLine.empty()) return;
  m_host.sleep(std::max(ms, 1));
  advanceTo(nowNs());
}

void SimulatedHandControl::rest(int ms) {
  ++m_restCount;
  m_host.sleep(std::max(ms, 0));
  advanceTo(nowNs());
}

void SimulatedHandControl::injectBytes(const std::string& bytes) {
  advanceTo(nowNs());
  for (char c : bytes) arriveOutOfTurn(uint8_t(c), nowNs());
}

bool SimulatedHandControl::xoffActive() {
  advanceTo(nowNs());
  return m_xoff;
}

int64_t SimulatedHandControl::byteNs() const {
  // 10 bits a character: start bit, 8 data bits, stop bit.
  const int64_t baud = m_settings.baud > 0 ? m_settings.baud : 19200;
  return 10'000'000'000 / baud;
}

int64_t SimulatedHandControl::nextLineArrival() const {
  if (m_toLine.empty() || (m_xoff && m_flowControl)) return kNever;
  const int64_t start = std::max(m_lineFreeNs, m_toLine.front().ns);
  return start + (m_paceWrites ? byteNs() : 0);
}

int64_t SimulatedHandControl::nextDeviceStep() const {
  if (m_deviceInput.empty()) return kNever;
  return std::max(m_deviceBusyUntilNs, m_deviceInput.front().ns);
}

int64_t SimulatedHandControl::nextXonRelease() const {
  if (!m_xoff || !m_deviceInput.empty() || m_xoffHoldNs <= 0) return kNever;
  return m_xoffSinceNs + m_xoffHoldNs;
}

int64_t SimulatedHandControl::nextEvent() const {
  return std::min({nextLineArrival(), nextDeviceStep(), nextXonRelease()});
}

void SimulatedHandControl::releaseXoff(int64_t ns) {
  m_xoff = false;
  m_lineFreeNs = std::max(m_lineFreeNs, ns);
  if (!m_flowControl) arriveOutOfTurn(kXon, ns);
}

// Carries out the earliest pending event: the device handles a byte, or a byte crosses the line.
// The device goes first on a tie, so an idle device never lets a backlog build up.
void SimulatedHandControl::step() {
  const int64_t device = nextDeviceStep();
  const int64_t line = nextLineArrival();
  const int64_t xon = nextXonRelease();
  if (xon < device && xon < line) {
    m_simulatedNs = std::max(m_simulatedNs, xon);
    releaseXoff(xon);
    return;
  }
  if (device <= line) {
    const uint8_t byte = m_deviceInput.front().byte;
    m_deviceInput.pop_front();
    const BootloaderAction action = receive(byte, device / 1000);
    m_deviceBusyUntilNs = device + action.busyUs * 1000;
    if (!action.reply.empty()) deviceSends(action.reply, m_deviceBusyUntilNs);
    m_simulatedNs = std::max(m_simulatedNs, device);
    // A device that holds XOFF too long releases it only when the hold is over.
    if (m_xoff && m_deviceInput.empty() && device >= m_xoffSinceNs + m_xoffHoldNs) releaseXoff(device);
    return;
  }
  const TimedByte byte = m_toLine.front();
  m_toLine.pop_front();
  m_lineFreeNs = line;
  m_simulatedNs = std::max(m_simulatedNs, line);
  if (int(m_deviceInput.size()) >= kDeviceInputCapacity) {
    ++m_overruns;
  } else {
    m_deviceInput.push_back({byte.byte, line});
  }
  if (!m_xoff && int(m_deviceInput.size()) > m_xoffThreshold) {
    m_xoff = true;
    m_xoffSinceNs = line;
    ++m_xoffCount;
    if (!m_flowControl) arriveOutOfTurn(kXoff, line);
  }
}

void SimulatedHandControl::advanceTo(int64_t ns) {
  while (nextEvent() <= ns) step();
  m_simulatedNs = std::max(m_simulatedNs, ns);
}

void SimulatedHandControl::deviceSends(const std::string& bytes, int64_t ns) {
  for (char c : bytes) {
    int64_t at = std::max(m_replyLineFreeNs, ns);
    if (m_paceReplies) at += byteNs();
    m_replyLineFreeNs = at;
    m_received.push_back({uint8_t(c), at});
  }
}

// Flow control characters (and line noise) go out between the bytes of a reply that is due
// later, so they keep time order rather than queueing behind it.
void SimulatedHandControl::arriveOutOfTurn(uint8_t byte, int64_t ns) {
  auto later = std::upper_bound(m_received.begin(), m_received.end(), ns,
                                [](int64_t at, const TimedByte& received) { return at < received.ns; });
  m_received.insert(later, {byte, ns});
}

int64_t SimulatedHandControl::dueNs(int count) const {
  return m_received.size() >= static_cast<size_t>(count) ? m_received[static_cast<size_t>(count) - 1].ns
                                                         : kNever;
}

int SimulatedHandControl::readable(int64_t now) const {
  int count = 0;
  for (const TimedByte& byte : m_received) {
    if (byte.ns > now) break;
    ++count;
  }
  return count;
}
