#include "tools/hcsim/ptydevice.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
constexpr int kReadChunk = 256;
// While bytes wait or the device is busy, look at the line this often: often enough to send
// XOFF in time, seldom enough to cost nothing.
constexpr int kBusyTickMs = 10;

int64_t monotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

PtyDevice::~PtyDevice() {
  if (m_master >= 0) ::close(m_master);
  if (m_slave >= 0) ::close(m_slave);
}

bool PtyDevice::open(std::string& error) {
  char name[256] = {};
  if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  // Raw, but from the driver's defaults, so XON and XOFF keep their usual characters.
  termios raw{};
  tcgetattr(m_slave, &raw);
  cfmakeraw(&raw);
  cfsetspeed(&raw, B19200);
  tcsetattr(m_slave, TCSANOW, &raw);
  // Keeping the slave open ourselves means the master never sees a hang-up when the program
  // under test closes and reopens the port.
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  fcntl(m_master, F_SETFD, FD_CLOEXEC);
  fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  m_slavePath = name;
  m_startUs = monotonicUs();
  return true;
}

int64_t PtyDevice::nowUs() const { return monotonicUs() - m_startUs; }
int64_t PtyDevice::elapsedUs() const { return nowUs(); }

void PtyDevice::serve(int stopFd) {
  for (;;) {
    const int64_t now = nowUs();
    takeInput(now);
    if (m_device.hungUp()) return hangUp();
    manageFlowControl();
    sendOutput(now);

    pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_master, 0, 0}};
    const bool deviceReady = m_deviceReadyUs <= double(nowUs());
    if (m_input.empty() && deviceReady) fds[1].events |= POLLIN;
    if (m_outputBlocked) fds[1].events |= POLLOUT;
    const int ready = poll(fds, 2, pollTimeoutMs(nowUs()));
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) return;
    if (fds[1].revents & POLLOUT) m_outputBlocked = false;
  }
}

// Both ends go, as when the cable is pulled: the program's open port then reports a hang-up.
void PtyDevice::hangUp() {
  ::close(m_master);
  ::close(m_slave);
  m_master = m_slave = -1;
}

int PtyDevice::backlog() const {
  int queued = 0;
  if (ioctl(m_master, FIONREAD, &queued) != 0) queued = 0;
  return int(m_input.size()) + queued;
}

void PtyDevice::takeInput(int64_t now) {
  for (;;) {
    if (m_input.empty()) {
      uint8_t chunk[kReadChunk];
      const ssize_t got = ::read(m_master, chunk, sizeof chunk);
      if (got <= 0) {
        m_inputIdle = true;
        return;
      }
      // A byte that arrives on a quiet line is handled now, not at a moment long past.
      if (m_inputIdle) m_deviceReadyUs = std::max(m_deviceReadyUs, double(now));
      m_inputIdle = false;
      m_input.insert(m_input.end(), chunk, chunk + got);
    }
    if (m_deviceReadyUs > double(now)) return;
    const uint8_t byte = m_input.front();
    m_input.pop_front();
    handle(byte, int64_t(m_deviceReadyUs));
  }
}

void PtyDevice::handle(uint8_t byte, int64_t at) {
  m_deviceReadyUs += m_byteUs;
  if (!m_device.expectsData()) {
    // Any other byte from the peer restarts output too: it is talking to us again.
    m_peerStopped = byte == kXoff;
    if (byte == kXoff || byte == kXon) return;
  }
  const BootloaderAction action = m_device.receive(byte, at);
  m_deviceReadyUs = std::max(m_deviceReadyUs, double(at + action.busyUs));
  if (!action.reply.empty()) m_replies.push_back({action.reply, at + action.busyUs});
}

void PtyDevice::manageFlowControl() {
  const int waiting = backlog();
  if (!m_xoffSent && waiting > m_xoffThreshold) {
    m_control += char(kXoff);
    m_xoffSent = true;
  } else if (m_xoffSent && waiting == 0) {
    m_control += char(kXon);
    m_xoffSent = false;
  }
}

void PtyDevice::sendOutput(int64_t now) {
  std::string out;
  out.swap(m_control);
  size_t replyBytes = 0;
  // Reply bytes whose moment has come: each one line time after the transmitter is free.
  while (!m_peerStopped && !m_replies.empty() && m_replies.front().dueUs <= now) {
    Reply& reply = m_replies.front();
    const double start = std::max(m_lineFreeUs, double(reply.dueUs));
    if (start + m_byteUs > double(now)) break;
    m_lineFreeUs = start + m_byteUs;
    out += reply.bytes.front();
    ++replyBytes;
    reply.bytes.erase(0, 1);
    if (reply.bytes.empty()) m_replies.pop_front();
  }
  if (out.empty()) return;
  ssize_t written = ::write(m_master, out.data(), out.size());
  if (written < 0) written = 0;
  if (size_t(written) == out.size()) return;
  // Whatever the pty did not take goes back in front: control bytes first, then the reply's.
  m_outputBlocked = true;
  const size_t controlBytes = out.size() - replyBytes;
  if (size_t(written) < controlBytes) m_control = out.substr(size_t(written), controlBytes - size_t(written));
  const size_t replyStart = std::max(size_t(written), controlBytes);
  if (replyStart < out.size()) m_replies.push_front({out.substr(replyStart), now});
}

int PtyDevice::pollTimeoutMs(int64_t now) const {
  double wakeUs = -1;
  auto earliest = [&wakeUs](double at) { wakeUs = wakeUs < 0 ? at : std::min(wakeUs, at); };
  if (!m_control.empty()) earliest(double(now));
  if (!m_replies.empty() && !m_peerStopped && !m_outputBlocked) {
    earliest(std::max(m_lineFreeUs, double(m_replies.front().dueUs)) + m_byteUs);
  }
  // Bytes wait, or the device is busy: come back the moment it can take the next byte (a later
  // look would add its delay to every exchange), and meanwhile at the next tick to watch the
  // backlog for XOFF.
  if (!m_input.empty() || m_deviceReadyUs > double(now)) {
    earliest(m_deviceReadyUs);
    if (!m_xoffSent) earliest(double(now + kBusyTickMs * 1000));
  }
  if (wakeUs < 0) return -1;
  return std::max(0, int(std::ceil((wakeUs - double(now)) / 1000.0)));
}
