#include "platform/termiosport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/portmap.h"

namespace {

speed_t speedFor(int baud) {
  static constexpr std::pair<int, speed_t> kSpeeds[] = {
      {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
      {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
  };
  for (const auto& [rate, speed] : kSpeeds) {
    if (rate == baud) return speed;
  }
  return B0;
}

tcflag_t parityFlags(char letter) {
  switch (letter) {
    case 'E':
    case 'e':
      return PARENB;
    case 'O':
    case 'o':
      return PARENB | PARODD;
    case 'M':
    case 'm':
      return PARENB | PARODD | CMSPAR;
    case 'S':
    case 's':
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

tcflag_t dataBitsFlag(int bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

SerialOpenError openErrorFor(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return SerialOpenError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return SerialOpenError::PermissionDenied;
    case EBUSY:  // another holder made the line exclusive
      return SerialOpenError::Busy;
    default:
      return SerialOpenError::Other;
  }
}

// A failed call that means the device is gone rather than busy for a moment.
bool lineGone(int error) { return error != EAGAIN && error != EWOULDBLOCK && error != EINTR; }

}  // namespace

TermiosPort::TermiosPort(LineWait& wait, NameResolver resolver)
    : m_wait(wait), m_resolver(std::move(resolver)) {
  if (!m_resolver) m_resolver = [](const std::string& name) { return devicePathFor(name); };
}

TermiosPort::~TermiosPort() { close(); }

void TermiosPort::setPortName(const std::string& name) { m_devicePath = m_resolver(name); }

bool TermiosPort::open() {
  close();
  m_openError = SerialOpenError::None;
  m_lost = false;
  m_lostCause.clear();
  m_fd = claimDevice();
  if (m_fd < 0) return false;
  if (!configureLine()) {
    close();
    m_openError = SerialOpenError::Other;
    return false;
  }
  m_lowLatency.request(m_fd);
  return true;
}

int TermiosPort::claimDevice() {
  if (m_devicePath.empty()) {
    m_openError = SerialOpenError::NotFound;
    return -1;
  }
  // No controlling terminal, no wait for a modem's carrier, nothing inherited by a child.
  const int fd = ::open(m_devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    m_openError = openErrorFor(errno);
    return -1;
  }
  if (::isatty(fd) != 1) {
    ::close(fd);
    m_openError = SerialOpenError::Other;
    return -1;
  }
  // The lock goes with the device, whatever name or path led to it, and binds root too, which
  // TIOCEXCL does not: a second program never reaches a line in use.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    m_openError = SerialOpenError::Busy;
    return -1;
  }
  // Nothing else may start talking into a programming run.
  ::ioctl(fd, TIOCEXCL);
  return fd;
}

bool TermiosPort::configureLine() {
  const speed_t speed = speedFor(m_settings.baud);
  if (speed == B0 || ::tcgetattr(m_fd, &m_oldSettings) != 0) return false;
  termios raw = m_oldSettings;
  ::cfmakeraw(&raw);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  raw.c_cflag |= CLOCAL | CREAD | dataBitsFlag(m_settings.dataBits) | parityFlags(m_settings.parity);
  if (m_settings.stopBits == 2) raw.c_cflag |= CSTOPB;
  // The hand control pauses us with XOFF and restarts us with XON only: a stray byte must not
  // release a paused sender (IXANY stays off).
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (m_softwareFlow) raw.c_iflag |= IXON | IXOFF;
  // With VMIN 0 a read finds nothing and a hung-up line alike with 0 bytes; with 1 the first
  // fails with EAGAIN, so 0 bytes can only mean the line went away.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::cfsetispeed(&raw, speed);
  ::cfsetospeed(&raw, speed);
  if (::tcsetattr(m_fd, TCSANOW, &raw) != 0) return false;
  m_readableAfter = 1;
  m_expected = 0;
  return true;
}

void TermiosPort::close() {
  if (m_fd >= 0) {
    m_wait.forget(m_fd);
    // The line may outlive us in another holder's hands (a pseudo-terminal's far end), as it was.
    ::ioctl(m_fd, TIOCNXCL);
    m_lowLatency.restore(m_fd);
    ::tcsetattr(m_fd, TCSANOW, &m_oldSettings);
    ::close(m_fd);  // the lock goes with it
    m_fd = -1;
    // A wait under way (the port closed from a click handled within it) ends now.
    m_wait.interrupt();
  }
  m_output.clear();
  m_lost = false;
}

void TermiosPort::loseLine(const std::string& cause) {
  if (m_lost) return;
  m_lost = true;
  m_lostCause = cause;
  m_output.clear();
}

void TermiosPort::lookAtLine() {
  if (m_fd < 0 || m_lost) return;
  pollfd line{m_fd, POLLIN, 0};
  if (::poll(&line, 1, 0) <= 0) return;
  if (line.revents & POLLNVAL) {
    loseLine("device closed");
  } else if (line.revents & POLLHUP) {
    loseLine("hang-up");
  } else if (line.revents & POLLERR) {
    loseLine("device error");
  }
}

int TermiosPort::inDriver() {
  int count = 0;
  if (::ioctl(m_fd, FIONREAD, &count) != 0) count = 0;
  if (count == 0) lookAtLine();
  return count;
}

int TermiosPort::bytesWaiting() {
  if (m_fd < 0 || m_lost) return 0;
  flushOutput();
  int count = 0;
  if (::ioctl(m_fd, FIONREAD, &count) != 0) {
    lookAtLine();
    return 0;
  }
  return count;
}

int TermiosPort::read(uint8_t* data, int maxBytes) {
  if (m_fd < 0 || m_lost || maxBytes <= 0) return 0;
  const ssize_t got = ::read(m_fd, data, static_cast<size_t>(maxBytes));
  if (got > 0) return static_cast<int>(got);
  if (got == 0) {
    loseLine("end of file");  // the line hung up (an adapter pulled out)
  } else if (lineGone(errno)) {
    loseLine(std::strerror(errno));
  }
  return 0;
}

bool TermiosPort::write(const uint8_t* data, int size) {
  if (m_fd < 0 || m_lost) return false;
  if (size <= 0) return true;
  ssize_t sent = 0;
  // Straight to the driver while none of ours waits, so the order holds.
  if (m_output.empty()) {
    sent = ::write(m_fd, data, static_cast<size_t>(size));
    if (sent < 0 && lineGone(errno)) {
      loseLine(std::strerror(errno));
      return false;
    }
    sent = std::max<ssize_t>(sent, 0);
  }
  // The driver is full: the rest waits in our queue, handed on as room appears.
  m_output.insert(m_output.end(), data + sent, data + size);
  return true;
}

void TermiosPort::flushOutput() {
  while (!m_output.empty() && m_fd >= 0 && !m_lost) {
    const ssize_t sent = ::write(m_fd, m_output.data(), m_output.size());
    if (sent < 0) {
      if (lineGone(errno)) loseLine(std::strerror(errno));
      return;
    }
    m_output.erase(m_output.begin(), m_output.begin() + sent);
    if (sent == 0) return;
  }
}

int TermiosPort::bytesToWrite() {
  if (m_fd < 0) return 0;
  flushOutput();
  int queued = 0;
  if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &queued) != 0) queued = 0;
  return static_cast<int>(m_output.size()) + queued;
}

bool TermiosPort::waitReadable(int ms) {
  const int expected = std::exchange(m_expected, 0);
  if (m_lost) return false;  // a hung-up line wakes its reader at once
  if (m_fd < 0) {
    // Nothing can arrive; pausing keeps a caller that loops until its time-out from spinning.
    m_wait.pause(ms);
    return false;
  }
  // With a longer reply on its way the driver wakes us once that much is in, not for each byte.
  // The setting stays until a wait wants another: reads take what is there either way.
  setReadableAfter(expected);
  const bool news = m_wait.waitFor(m_fd, true, !m_output.empty(), ms);
  if (m_fd < 0 || m_lost) return false;
  if (!m_output.empty()) {
    flushOutput();
    return inDriver() > 0;
  }
  // Woken by the line, there is something to read (or the read finds the line gone); only a wait
  // that ran out asks the driver.
  return news || inDriver() > 0;
}

// The terminal's VMIN counts at most 255.
void TermiosPort::expectBytes(int bytes) { m_expected = std::clamp(bytes, 1, 255); }

void TermiosPort::setReadableAfter(int bytes) {
  const int minimum = std::max(bytes, 1);
  if (minimum == m_readableAfter) return;
  termios settings{};
  if (::tcgetattr(m_fd, &settings) != 0) return;
  settings.c_cc[VMIN] = static_cast<cc_t>(minimum);
  if (::tcsetattr(m_fd, TCSANOW, &settings) == 0) m_readableAfter = minimum;
}

void TermiosPort::rest(int ms) {
  // What arrives meanwhile waits in the driver; our own queued output still moves on.
  if (m_fd >= 0 && !m_lost && !m_output.empty()) {
    static_cast<void>(m_wait.waitFor(m_fd, false, true, ms));
    flushOutput();
    return;
  }
  m_wait.pause(ms);
}

void TermiosPort::waitWritable(int ms) {
  if (m_fd < 0 || m_lost || bytesToWrite() == 0) return;
  // What the driver holds leaves at the line's pace and says nothing when it has gone; only our
  // own queue moving on is news.
  if (m_output.empty()) {
    m_wait.pause(ms);
  } else {
    static_cast<void>(m_wait.waitFor(m_fd, false, true, ms));
    flushOutput();
  }
  if (m_fd >= 0) lookAtLine();
}
