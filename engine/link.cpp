#include "engine/link.h"

#include <algorithm>
#include <cstdint>

#include "engine/firmwareimage.h"
#include "text/hexpad.h"

namespace {

// A wait while output is queued comes back at least this often, to see whether it still moves.
constexpr int kShortestWaitMs = 20;
constexpr int kReadChunk = 4096;
// Output the port may hold before a write returns: about a quarter second of line time.
constexpr int kMostQueued = 512;
constexpr int kHeldOutputMs = 5000;
constexpr int kRetryPauseMs = 100;
// A reply with no more than this still to come is waited for byte by byte.
constexpr int64_t kFewBytes = 16;
// How long after its line time the rest of a reply is looked for, in case it ended early.
constexpr int64_t kReplyGraceMs = 100;
// A rest through a reply ends this long before its last byte is due, so that a late timer or a
// late start costs nothing: the last few bytes are waited for as they come.
constexpr int64_t kRestMarginMs = 10;

}  // namespace

HandControlLink::HandControlLink(SerialPort& port, Host& host, Prompter& prompter)
    : m_port(port), m_host(host), m_prompter(prompter) {}

void HandControlLink::showProgrammingModeInstructions() {
  if (m_instructions) m_instructions();
}

bool HandControlLink::openPort(const std::string& comName) {
  if (m_port.isOpen()) m_port.close();
  m_comName = comName;
  m_port.setPortName(comName);
  m_port.setSettings(LineSettings{kBaudRate, 'N', 8, 1});
  m_port.setBufferSizes(4096, 4096);
  m_port.setSoftwareFlowControl(true);
  m_port.open();
  m_wire.reset(m_host.tickCount());
  m_outputSeen = 0;
  m_queuedAtMost = 0;
  return m_port.isOpen();
}

void HandControlLink::closePort() {
  if (m_port.isOpen()) m_port.close();
  m_reopenWanted = false;
}

bool HandControlLink::reopenIfLost() {
  // Once lost, the port is opened again at every try until it opens; a port closed on purpose
  // stays closed.
  if (m_port.linkLost()) m_reopenWanted = true;
  if (!m_reopenWanted) return m_port.isOpen();
  m_reopenWanted = !openPort(m_comName);
  return !m_reopenWanted;
}

bool HandControlLink::writeBytes(const uint8_t* data, int size) { return sendBytes(data, size, true); }

bool HandControlLink::sendBytes(const uint8_t* data, int size, bool untilCarried) {
  const int64_t now = m_host.tickCount();
  if (!m_port.write(data, size)) return false;
  m_wire.wrote(now, size);
  m_outputMovedAt = now;
  m_outputSeen = -1;  // whatever the port reports next counts as movement
  m_queuedAtMost += size;
  drainOutput(untilCarried);
  return true;
}

void HandControlLink::drainOutput(bool untilCarried) {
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
    m_host.processEvents();
  }
}

int HandControlLink::outputQueued() {
  m_queuedAtMost = m_port.bytesToWrite();
  m_wire.sawQueue(m_host.tickCount(), m_queuedAtMost);
  return m_queuedAtMost;
}

int64_t HandControlLink::timeoutStart(int64_t waitStart) {
  const int pending = m_queuedAtMost > 0 ? outputQueued() : 0;
  if (pending != m_outputSeen) {
    m_outputSeen = pending;
    m_outputMovedAt = m_host.tickCount();
  }
  // While output still moves the clock does not run; output stuck for a whole time-out (the
  // hand control holding XOFF) does end the wait.
  const int64_t lineFree = (m_wire.busyUntilUs() + 999) / 1000;
  return std::max({waitStart, m_outputMovedAt, lineFree});
}

int64_t HandControlLink::outputWatchMs() const {
  // The time-out only runs once output stops moving, so while some is queued (as timeoutStart()
  // last saw it) the wait wakes when the line should have carried it, to look.
  return m_outputSeen > 0 ? std::max<int64_t>(m_wire.lineMs(m_outputSeen), kShortestWaitMs) : INT64_MAX;
}

void HandControlLink::discardInput() {
  uint8_t bytes[kReadChunk];
  while (m_port.bytesWaiting() > 0) {
    if (m_port.read(bytes, kReadChunk) <= 0) break;
    m_host.processEvents();
  }
}

bool HandControlLink::ReadResponse(int timeoutMs, std::string& reply) {
  const int64_t waitStart = m_host.tickCount();
  reply.clear();
  m_replyBeganAt = -1;
  m_replyRested = false;
  m_host.processEvents();
  // Nothing arrives on a closed or lost port; waiting out the time-out would only stall the caller.
  while (m_port.isOpen() && !m_port.linkLost()) {
    if (takeReply(reply)) {
      learnLinePace(reply.size() + 1);
      return true;
    }
    noteReplyBegan(reply.size());
    const int64_t left = timeoutStart(waitStart) + timeoutMs - m_host.tickCount();
    if (left <= 0) break;
    if (restThroughReply(reply.size(), left)) continue;
    // The wait handles the user's events meanwhile.
    m_port.waitReadable(static_cast<int>(std::min({left, outputWatchMs(), restWatchMs(reply.size())})));
  }
  if (m_port.linkLost()) return false;
  m_host.sleep(kRetryPauseMs);
  discardInput();
  return false;
}

int64_t HandControlLink::restWatchMs(size_t received) {
  const int64_t toCome = m_expectedReply - static_cast<int64_t>(received);
  // A short reply is awaited whole: a block sum's three bytes wake the wait once, not three
  // times. A long one only once its first byte is in, for when the line is fast the rest comes
  // with it; and its last few bytes as they come.
  const bool shortReply = m_expectedReply <= kFewBytes;
  if (toCome <= 1 || (!shortReply && (received == 0 || toCome <= kFewBytes))) return INT64_MAX;
  m_port.expectBytes(static_cast<int>(toCome));
  return m_wire.lineMs(toCome) + kReplyGraceMs;
}

void HandControlLink::noteReplyBegan(size_t received) {
  if (received == 0 || m_replyBeganAt >= 0) return;
  m_replyBeganAt = m_host.tickCount();
  m_replyBeganWith = received;
}

bool HandControlLink::restThroughReply(size_t received, int64_t left) {
  const int64_t toCome = m_expectedReply - static_cast<int64_t>(received);
  const int64_t restMs = m_wire.lineMs(toCome) - kRestMarginMs;
  if (!m_linePaced || m_replyRested || received == 0 || restMs < kRestMarginMs) return false;
  m_replyRested = true;
  m_port.rest(static_cast<int>(std::min(left, restMs)));
  // The whole rest in before its line time is up: the line does not hold bytes to its rate.
  if (m_port.bytesWaiting() >= toCome) m_linePaced = false;
  return true;
}

void HandControlLink::learnLinePace(size_t replyBytes) {
  // A reply that came whole, or after a rest (judged there), says nothing new about the line.
  if (m_replyBeganAt < 0 || m_replyRested) return;
  const int64_t afterFirst = static_cast<int64_t>(replyBytes - m_replyBeganWith);
  if (afterFirst <= kFewBytes) return;
  m_linePaced = 2 * (m_host.tickCount() - m_replyBeganAt) >= m_wire.lineMs(afterFirst);
}

bool HandControlLink::takeReply(std::string& reply) {
  // Everything that waits is taken at once; what follows the "#" belongs to no reply, and the
  // next command empties the receive side anyway.
  // Reading is asking: with nothing waiting it costs the same one call as asking first.
  uint8_t bytes[kReadChunk];
  const int got = m_port.read(bytes, kReadChunk);
  if (got <= 0) return false;
  const uint8_t* end = bytes + got;
  const uint8_t* hash = std::find(static_cast<const uint8_t*>(bytes), end, static_cast<uint8_t>('#'));
  reply.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(hash - bytes));
  return hash != end;
}

bool HandControlLink::SendCommand(const std::string& command, int replyLength, int timeoutMs, int attempts,
                                  std::string& reply) {
  m_host.processEvents();
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    discardInput();
    // A port that refuses the write will not take the next attempt either.
    // A command's reply wait counts its line time itself; only blocks are counted as progress.
    if (!sendBytes(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size()),
                   false)) {
      return false;
    }
    if (replyLength == -1) return true;
    m_expectedReply = replyLength + 1;
    const bool answered = ReadResponse(timeoutMs, reply);
    m_expectedReply = 0;
    if (answered && static_cast<int>(reply.size()) == replyLength) return true;
    if (m_port.linkLost()) return false;  // another attempt cannot reach anybody
    m_host.processEvents();
    m_host.sleep(kRetryPauseMs);
  }
  return false;
}

bool HandControlLink::SendBlockData(const FirmwareImage& image, int bank, int block) {
  return writeBytes(image.block(bank, block), kBlockSize);
}

bool HandControlLink::PingHC() {
  std::string reply;
  return SendCommand("@@100XXXXXX", 0, 1000, 1, reply);
}

bool HandControlLink::EraseFlash() {
  std::string reply;
  return SendCommand("@@5XXXXXXXX", 0, 20000, 1, reply);
}

std::string HandControlLink::pageSelectCommand(int page) {
  return "@@1" + HexPad(static_cast<uint32_t>(page), 2) + "XXXXXX";
}

bool HandControlLink::selectPage(int page) {
  std::string reply;
  return SendCommand(pageSelectCommand(page), 0, 5000, 3, reply);
}

bool HandControlLink::sendProgramRun(uint32_t address, int blockCount) {
  std::string reply;
  const std::string command =
      "@@2" + HexPad(offsetOf(address), 4) + HexPad(static_cast<uint32_t>(blockCount), 2) + "XX";
  return SendCommand(command, -1, 0, 1, reply);
}

bool HandControlLink::ReadBlockData(uint32_t address, Block& data, bool selectPage) {
  if (selectPage && !this->selectPage(pageOf(address))) return false;
  std::string reply;
  if (!SendCommand("@@6" + HexPad(offsetOf(address), 4) + "01XX", 2 * kBlockSize, 3000, 3, reply))
    return false;
  Block bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int value = ReadHexByte(reply, 2 * i);
    if (value < 0) return false;
    bytes[i] = static_cast<uint8_t>(value);
  }
  data = bytes;
  return true;
}

bool HandControlLink::ReadBlockSum(uint32_t address, int& sum, bool selectPage) {
  if (selectPage && !this->selectPage(pageOf(address))) return false;
  std::string reply;
  if (!SendCommand("@@8" + HexPad(offsetOf(address), 4) + "01XX", 2, 5000, 3, reply)) return false;
  const int value = ReadHexByte(reply, 0);
  if (value < 0) return false;
  sum = value;
  return true;
}
