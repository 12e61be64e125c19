/*
 * Wraps a port so that each call goes to the target first and its outcome is then written to the
 * recording: opens, failed opens, closes, bytes sent and received, and the loss of the line. Times
 * are microseconds since start(), from the given clock or the steady one. Until start() opens a
 * file, note() writes nothing, so the port only forwards.
 */
#include "platform/recordingport.h"

#include <utility>

#include "platform/steadyclock.h"

namespace {

// None becomes an empty text, and any kind not listed becomes "other".
const char* openErrorName(SerialOpenError error) {
  switch (error) {
    case SerialOpenError::None:
      return "";
    case SerialOpenError::NotFound:
      return "not found";
    case SerialOpenError::PermissionDenied:
      return "permission denied";
    case SerialOpenError::Busy:
      return "busy";
    default:
      return "other";
  }
}

}  // namespace

RecordingPort::RecordingPort(SerialPort& target, Clock clock)
    : ForwardingPort(target), m_clock(clock ? std::move(clock) : Clock(steadyMicroseconds)) {}

bool RecordingPort::start(const std::string& path) {
  // Closing first drops an earlier recording, so a failed open leaves none open.
  m_file.close();
  m_file.open(path, std::ios::binary | std::ios::trunc);
  if (!m_file) {
    m_file.close();
    return false;
  }
  m_startUs = m_clock();
  m_file << "# Pylorn serial line recording: seconds, event (> to the hand control, < from it)\n";
  // A line already open is noted at once, so the recording begins with its device.
  if (target().isOpen()) note(LineEvent::Kind::Open, target().devicePath());
  return m_file.good();
}

void RecordingPort::note(LineEvent::Kind kind, std::string text) {
  if (!m_file.is_open()) return;
  LineEvent event{m_clock() - m_startUs, kind, std::move(text)};
  // Each line at once: a session that ends badly still leaves all it did.
  m_file << formatLineEvent(event) << '\n' << std::flush;
}

void RecordingPort::noteLoss() {
  if (m_lossNoted || !target().linkLost()) return;
  m_lossNoted = true;
  const std::string cause = target().lostCause();
  note(LineEvent::Kind::Lost, cause.empty() ? "line lost" : cause);
}

bool RecordingPort::open() {
  const bool opened = target().open();
  // Cleared on every open, so a loss after reopening is noted again.
  m_lossNoted = false;
  if (opened) {
    note(LineEvent::Kind::Open, target().devicePath());
  } else {
    note(LineEvent::Kind::OpenFailed, openErrorName(target().lastOpenError()));
  }
  return opened;
}

void RecordingPort::close() {
  const bool wasOpen = target().isOpen();
  target().close();
  if (wasOpen) note(LineEvent::Kind::Close, {});
}

int RecordingPort::bytesWaiting() {
  const int waiting = target().bytesWaiting();
  noteLoss();
  return waiting;
}

int RecordingPort::read(uint8_t* data, int maxBytes) {
  const int got = target().read(data, maxBytes);
  // Only the `got` bytes actually read are noted; zero or less notes nothing.
  if (got > 0) note(LineEvent::Kind::Received, std::string(reinterpret_cast<const char*>(data), got));
  noteLoss();
  return got;
}

bool RecordingPort::write(const uint8_t* data, int size) {
  const bool taken = target().write(data, size);
  if (taken) note(LineEvent::Kind::Sent, std::string(reinterpret_cast<const char*>(data), size));
  noteLoss();
  return taken;
}

bool RecordingPort::waitReadable(int ms) {
  const bool readable = target().waitReadable(ms);
  noteLoss();
  return readable;
}

void RecordingPort::rest(int ms) {
  target().rest(ms);
  noteLoss();
}

void RecordingPort::waitWritable(int ms) {
  target().waitWritable(ms);
  noteLoss();
}
