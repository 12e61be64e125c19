#include "engine/link.h"

#include <algorithm>
#include <cstdint>

#include "engine/firmwareimage.h"
#include "engine/protocol.h"
#include "text/hexpad.h"

namespace {

constexpr int kReadChunk = 4096;
constexpr int kRetryPauseMs = 100;

// The parameters of a page select: the page as 2 hex digits, the rest unused.
std::string pageParameters(int page) { return HexPad(static_cast<uint32_t>(page), 2) + "XXXXXX"; }

}  // namespace

HandControlLink::HandControlLink(SerialPort& port, Host& host)
    : m_port(port), m_host(host), m_wait(port, host, kBaudRate) {}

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
  m_wait.reset();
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

LinkOutcome HandControlLink::lineFailure() const {
  if (m_port.linkLost()) return LinkOutcome::LineLost;
  if (!m_port.isOpen()) return LinkOutcome::Stopped;
  return LinkOutcome::NoReply;  // nothing went out, so nothing will answer
}

LinkOutcome HandControlLink::writeBytes(const uint8_t* data, int size) { return sendBytes(data, size, true); }

LinkOutcome HandControlLink::sendBytes(const uint8_t* data, int size, bool untilCarried) {
  const int64_t now = m_host.tickCount();
  if (!m_port.write(data, size)) return lineFailure();
  m_wait.wrote(now, size, untilCarried);
  return LinkOutcome::Answered;
}

void HandControlLink::discardInput() {
  uint8_t bytes[kReadChunk];
  while (m_port.bytesWaiting() > 0) {
    if (m_port.read(bytes, kReadChunk) <= 0) break;
    m_host.processEventsIfDue();
  }
}

LinkOutcome HandControlLink::ReadResponse(int timeoutMs, std::string& reply) {
  m_wait.beginReply();
  reply.clear();
  m_host.processEventsIfDue();
  // Nothing arrives on a closed or lost port; waiting out the time-out would only stall the caller.
  // A reply is awaited before it is looked for: it cannot be in before its command has crossed
  // the line, and a wait ends at once for one that is.
  while (m_port.isOpen() && !m_port.linkLost()) {
    if (!m_wait.awaitMore(reply.size(), timeoutMs)) break;
    if (takeReply(reply)) {
      m_wait.replyEnded(reply.size() + 1);
      return LinkOutcome::Answered;
    }
  }
  if (m_port.linkLost()) return LinkOutcome::LineLost;
  m_host.sleep(kRetryPauseMs);
  discardInput();
  return m_port.isOpen() ? LinkOutcome::NoReply : LinkOutcome::Stopped;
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

LinkOutcome HandControlLink::SendCommand(const std::string& command, int replyLength, int timeoutMs,
                                         int attempts, std::string& reply) {
  m_host.processEventsIfDue();
  LinkOutcome outcome = LinkOutcome::NoReply;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    discardInput();
    // A port that refuses the write will not take the next attempt either.
    // A command's reply wait counts its line time itself; only blocks are counted as progress.
    outcome =
        sendBytes(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size()), false);
    if (outcome != LinkOutcome::Answered || replyLength == -1) return outcome;
    m_wait.expectReply(replyLength + 1);
    outcome = ReadResponse(timeoutMs, reply);
    m_wait.expectReply(0);
    if (outcome == LinkOutcome::Answered) {
      if (static_cast<int>(reply.size()) == replyLength) return outcome;
      outcome = LinkOutcome::WrongReply;
    }
    if (outcome == LinkOutcome::LineLost) return outcome;  // another attempt cannot reach anybody
    m_host.processEventsIfDue();
    m_host.sleep(kRetryPauseMs);
  }
  return outcome;
}

LinkOutcome HandControlLink::exchange(const BootloaderCommand& command, const std::string& parameters,
                                      std::string& reply) {
  return SendCommand(std::string("@@") + command.opcode + parameters, command.replyLength, command.timeoutMs,
                     command.attempts, reply);
}

LinkOutcome HandControlLink::SendBlockData(const FirmwareImage& image, int bank, int block) {
  return writeBytes(image.block(bank, block), kBlockSize);
}

LinkOutcome HandControlLink::PingHC() {
  std::string reply;
  return exchange(protocol::kPing, pageParameters(0), reply);
}

LinkOutcome HandControlLink::EraseFlash() {
  std::string reply;
  return exchange(protocol::kErase, "XXXXXXXX", reply);
}

LinkOutcome HandControlLink::selectPage(int page) {
  std::string reply;
  return exchange(protocol::kPageSelect, pageParameters(page), reply);
}

LinkOutcome HandControlLink::queryStatus(std::string& status) {
  return exchange(protocol::kStatus, "XXXXXXXX", status);
}

LinkOutcome HandControlLink::sendProgramRun(uint32_t address, int blockCount) {
  std::string reply;
  return exchange(protocol::kProgramRun,
                  HexPad(offsetOf(address), 4) + HexPad(static_cast<uint32_t>(blockCount), 2) + "XX", reply);
}

LinkOutcome HandControlLink::awaitRunAcknowledgement() {
  std::string reply;
  return ReadResponse(protocol::kProgramRun.timeoutMs, reply);
}

LinkOutcome HandControlLink::readBlock(const BootloaderCommand& command, uint32_t address, bool selectPage,
                                       std::string& reply) {
  if (selectPage) {
    if (const LinkOutcome selected = this->selectPage(pageOf(address)); selected != LinkOutcome::Answered)
      return selected;
  }
  return exchange(command, HexPad(offsetOf(address), 4) + "01XX", reply);
}

LinkOutcome HandControlLink::ReadBlockData(uint32_t address, Block& data, bool selectPage) {
  std::string reply;
  if (const LinkOutcome read = readBlock(protocol::kBlockRead, address, selectPage, reply);
      read != LinkOutcome::Answered)
    return read;
  Block bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int value = ReadHexByte(reply, 2 * i);
    if (value < 0) return LinkOutcome::WrongReply;
    bytes[i] = static_cast<uint8_t>(value);
  }
  data = bytes;
  return LinkOutcome::Answered;
}

LinkOutcome HandControlLink::ReadBlockSum(uint32_t address, int& sum, bool selectPage) {
  std::string reply;
  if (const LinkOutcome read = readBlock(protocol::kBlockSum, address, selectPage, reply);
      read != LinkOutcome::Answered)
    return read;
  const int value = ReadHexByte(reply, 0);
  if (value < 0) return LinkOutcome::WrongReply;
  sum = value;
  return LinkOutcome::Answered;
}
