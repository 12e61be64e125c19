#include "platform/qt/qtserialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/boarduart.h"
#include "platform/portmap.h"
#include "platform/programfolder.h"
#include "platform/qt/eventwait.h"

namespace {

QSerialPort::Parity parityFromLetter(char letter) {
  switch (letter) {
    case 'E':
    case 'e':
      return QSerialPort::EvenParity;
    case 'O':
    case 'o':
      return QSerialPort::OddParity;
    case 'M':
    case 'm':
      return QSerialPort::MarkParity;
    case 'S':
    case 's':
      return QSerialPort::SpaceParity;
    default:
      return QSerialPort::NoParity;
  }
}

// A permission error from Qt also covers a port locked by another program; only the device's
// own access rights tell the two apart.
SerialOpenError openErrorFor(QSerialPort::SerialPortError error, const std::string& device) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return SerialOpenError::NotFound;
    case QSerialPort::PermissionError:
      if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
        return SerialOpenError::PermissionDenied;
      return SerialOpenError::Busy;
    case QSerialPort::OpenError:
      return SerialOpenError::Busy;
    default:
      return SerialOpenError::Other;
  }
}

// The driver hands out XON/XOFF with "any byte restarts output" switched on; the hand control
// restarts us with XON only, so a stray byte must not release a paused sender.
void requireXonToRestart(int handle) {
  termios tio{};
  if (handle < 0 || ::tcgetattr(handle, &tio) != 0) return;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXANY);
  ::tcsetattr(handle, TCSANOW, &tio);
}

std::string canonicalDevice(const std::string& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? std::string() : real.string();
}

bool isTerminal(const std::string& device) {
  const std::string name = std::filesystem::path(device).filename().string();
  std::error_code error;
  // The kernel lists its serial devices here; asking it avoids opening (and so toggling) a line.
  if (std::filesystem::exists("/sys/class/tty/" + name, error)) return true;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

const QSerialPortInfo* infoFor(const QList<QSerialPortInfo>& ports, const std::string& device) {
  for (const QSerialPortInfo& info : ports) {
    if (info.systemLocation().toStdString() == device) return &info;
  }
  return nullptr;
}

bool portExists(const std::string& name, const std::string& folder, const QList<QSerialPortInfo>& ports,
                std::string* device) {
  const std::string path = devicePathFor(name, folder);
  if (path.empty()) return false;
  const std::string real = canonicalDevice(path);
  struct stat status {};
  if (real.empty() || ::stat(real.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  if (!isTerminal(real)) return false;
  // Every PC lists four built-in ports whether or not a UART sits behind them.
  if (real.rfind("/dev/ttyS", 0) == 0 && infoFor(ports, real) == nullptr) return false;
  if (device) *device = real;
  return true;
}

}  // namespace

QtSerialPort::QtSerialPort() : m_replyWait(std::make_unique<EventWait>()) {
  m_replyWait->wakeOn(&m_port, &QSerialPort::readyRead);
  wakeOnTrouble(*m_replyWait);
}

QtSerialPort::~QtSerialPort() = default;

void QtSerialPort::setPortName(const std::string& name) {
  m_devicePath = resolveComName(name, programFolder());
}

void QtSerialPort::setSettings(const LineSettings& settings) {
  m_baud = settings.baud;
  m_parity = parityFromLetter(settings.parity);
  if (settings.dataBits >= 5 && settings.dataBits <= 8)
    m_dataBits = static_cast<QSerialPort::DataBits>(settings.dataBits);
  m_stopBits = settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

void QtSerialPort::setSoftwareFlowControl(bool on) { m_softwareFlow = on; }

// Our output queue grows as needed; only the receive side has a size to keep.
void QtSerialPort::setBufferSizes(int inputBytes, int /*outputBytes*/) { m_inputBufferSize = inputBytes; }

bool QtSerialPort::open() {
  close();
  m_openError = SerialOpenError::None;
  if (m_devicePath.empty()) {
    m_openError = SerialOpenError::NotFound;
    return false;
  }
  m_port.setPortName(QString::fromStdString(m_devicePath));
  m_port.setBaudRate(m_baud);
  m_port.setParity(m_parity);
  m_port.setDataBits(m_dataBits);
  m_port.setStopBits(m_stopBits);
  m_port.setFlowControl(m_softwareFlow ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl);
  m_port.setReadBufferSize(m_inputBufferSize);
  if (!m_port.open(QIODevice::ReadWrite)) {
    m_openError = openErrorFor(m_port.error(), m_devicePath);
    m_port.clearError();
    return false;
  }
  // The lock goes with the device, whatever name or path led to it, and binds root too, which
  // TIOCEXCL does not: a second program never reaches a line in use.
  if (::flock(static_cast<int>(m_port.handle()), LOCK_EX | LOCK_NB) != 0) {
    m_port.close();
    m_openError = SerialOpenError::Busy;
    return false;
  }
  if (m_softwareFlow) requireXonToRestart(static_cast<int>(m_port.handle()));
  termios settings{};
  if (::tcgetattr(static_cast<int>(m_port.handle()), &settings) == 0) m_readableAfter = settings.c_cc[VMIN];
  // With VMIN 0 a read finds nothing and a hung-up line alike with 0 bytes; with 1 the first
  // fails with EAGAIN, so 0 bytes can only mean the line went away.
  m_restingMinimum = std::max(m_readableAfter, 1);
  m_expected = 0;
  setReadableAfter(0);
  // Nothing else may start talking into a programming run.
  ::ioctl(static_cast<int>(m_port.handle()), TIOCEXCL);
  m_lowLatency.request(static_cast<int>(m_port.handle()));
  m_lost = false;
  return true;
}

void QtSerialPort::close() {
  if (m_port.isOpen()) {
    // The line may outlive us in another holder's hands (a pseudo-terminal's far end).
    ::ioctl(static_cast<int>(m_port.handle()), TIOCNXCL);
    m_lowLatency.restore(static_cast<int>(m_port.handle()));
    m_port.close();
  }
  m_lost = false;
}

bool QtSerialPort::noteLostLine() {
  if (m_lost || m_port.error() == QSerialPort::NoError) return m_lost;
  // Qt files a full output queue (EAGAIN) under the same error as a vanished device; only the
  // line itself tells a hang-up from a busy moment.
  m_port.clearError();
  return lookAtLine();
}

bool QtSerialPort::lookAtLine() {
  pollfd line{static_cast<int>(m_port.handle()), POLLIN | POLLOUT, 0};
  if (::poll(&line, 1, 0) > 0 && (line.revents & (POLLERR | POLLHUP | POLLNVAL))) m_lost = true;
  return m_lost;
}

bool QtSerialPort::isOpen() const { return m_port.isOpen(); }

int QtSerialPort::inDriver() {
  int count = 0;
  if (::ioctl(static_cast<int>(m_port.handle()), FIONREAD, &count) != 0) {
    lookAtLine();
    return 0;
  }
  return count;
}

int QtSerialPort::bytesWaiting() {
  if (!m_port.isOpen() || m_lost || noteLostLine()) return 0;
  // What Qt's notifier took in comes first; the driver's bytes are read straight from it, which
  // costs one call where Qt's own read would poll and read.
  return static_cast<int>(m_port.bytesAvailable()) + inDriver();
}

int QtSerialPort::read(uint8_t* data, int maxBytes) {
  if (!m_port.isOpen() || maxBytes <= 0) return 0;
  qint64 got = m_port.read(reinterpret_cast<char*>(data), maxBytes);
  got = std::max<qint64>(got, 0);
  // Qt's notifier took in all the driver had a moment ago; the driver is asked only when Qt
  // holds nothing.
  if (got == 0 && !m_lost) {
    const ssize_t direct = ::read(static_cast<int>(m_port.handle()), data, static_cast<size_t>(maxBytes));
    if (direct > 0) {
      got = direct;
    } else if (direct == 0) {
      m_lost = true;  // end of file: the line hung up (an adapter pulled out)
    } else if (errno != EAGAIN && errno != EINTR) {
      lookAtLine();
    }
  }
  return static_cast<int>(got);
}

bool QtSerialPort::write(const uint8_t* data, int size) {
  if (!m_port.isOpen() || m_lost) return false;
  int sent = 0;
  // Straight to the driver while none of ours waits: Qt's queue would arm and disarm its
  // notifier for every command, each time a wake-up of the event loop.
  if (m_port.bytesToWrite() == 0) {
    const ssize_t written = ::write(static_cast<int>(m_port.handle()), data, static_cast<size_t>(size));
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      lookAtLine();
      return false;
    }
    sent = static_cast<int>(std::max<ssize_t>(written, 0));
  }
  if (sent == size) return true;
  // The driver is full: the rest waits in Qt's queue, which the event loop hands on.
  if (m_port.write(reinterpret_cast<const char*>(data + sent), size - sent) != size - sent) {
    noteLostLine();
    return false;
  }
  m_port.flush();
  return !noteLostLine();
}

int QtSerialPort::bytesToWrite() {
  if (!m_port.isOpen()) return 0;
  int inDriver = 0;
  const int handle = static_cast<int>(m_port.handle());
  if (handle < 0 || ::ioctl(handle, TIOCOUTQ, &inDriver) != 0) inDriver = 0;
  return static_cast<int>(m_port.bytesToWrite()) + inDriver;
}

bool QtSerialPort::waitReadable(int ms) {
  const int expected = std::exchange(m_expected, 0);
  if (m_port.isOpen() && m_port.bytesAvailable() > 0) return true;
  if (m_lost) return false;  // a hung-up line wakes its reader at once
  if (!m_port.isOpen()) {
    // Nothing can arrive; pausing keeps a caller that loops until its time-out from spinning.
    EventWait().run(ms);
    return false;
  }
  // Qt's notifier reads whatever arrives into our buffer and hands queued output on meanwhile.
  // With a longer reply on its way the driver wakes it once that much is in, not for each byte.
  // The setting stays until a wait wants another: reads take what is there either way.
  setReadableAfter(expected);
  // A wait from within a rest (an event handler that talks to the hand control) needs Qt's
  // notifier awake to hear its reply.
  if (m_restingReader) m_restingReader->setEnabled(true);
  if (!m_replyWait->running()) {
    m_replyWait->run(ms);
  } else {
    // Waiting from within a wait (an event handler that talks to the hand control): a wait of
    // its own, so the outer one keeps its deadline.
    EventWait nested;
    nested.wakeOn(&m_port, &QSerialPort::readyRead);
    wakeOnTrouble(nested);
    nested.run(ms);
  }
  // Woken by bytes, Qt's notifier has taken them in; the driver is only asked after a time-out.
  return m_port.bytesAvailable() > 0 || bytesWaiting() > 0;
}

// The terminal's VMIN counts at most 255.
void QtSerialPort::expectBytes(int bytes) { m_expected = std::clamp(bytes, 1, 255); }

void QtSerialPort::setReadableAfter(int bytes) {
  const int minimum = bytes > 1 ? bytes : m_restingMinimum;
  if (minimum == m_readableAfter) return;
  const int handle = static_cast<int>(m_port.handle());
  termios settings{};
  if (::tcgetattr(handle, &settings) != 0) return;
  settings.c_cc[VMIN] = static_cast<cc_t>(minimum);
  if (::tcsetattr(handle, TCSANOW, &settings) == 0) m_readableAfter = minimum;
}

void QtSerialPort::rest(int ms) {
  // Qt's notifier would wake the event loop for every byte that arrives; it is put to sleep for
  // the rest and woken after it, when it takes in at once what came meanwhile.
  QSocketNotifier* reader = qtReader();
  if (reader && reader->isEnabled()) {
    m_restingReader = reader;
    reader->setEnabled(false);
  }
  EventWait wait;
  wakeOnTrouble(wait);
  wait.run(ms);
  if (m_restingReader) m_restingReader->setEnabled(true);
  m_restingReader = nullptr;
}

QSocketNotifier* QtSerialPort::qtReader() {
  if (!m_port.isOpen()) return nullptr;
  // Qt makes it a child of the port when the port opens.
  for (QSocketNotifier* notifier : m_port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
    if (notifier->type() == QSocketNotifier::Read && notifier->socket() == m_port.handle()) return notifier;
  }
  return nullptr;
}

void QtSerialPort::waitWritable(int ms) {
  if (!m_port.isOpen() || m_lost || bytesToWrite() == 0) return;
  EventWait wait;
  // What the driver holds leaves at the line's pace and says nothing when it has gone; only
  // our own queue moving on is news.
  if (m_port.bytesToWrite() > 0) wait.wakeOn(&m_port, &QSerialPort::bytesWritten);
  wakeOnTrouble(wait);
  wait.run(ms);
  noteLostLine();
}

void QtSerialPort::wakeOnTrouble(EventWait& wait) {
  wait.wakeOn(&m_port, &QSerialPort::errorOccurred);
  wait.wakeOn(&m_port, &QSerialPort::aboutToClose);
}

bool CommPortExists(const std::string& name, const std::string& folder) {
  return portExists(name, folder, QSerialPortInfo::availablePorts(), nullptr);
}

bool CommPortExists(const std::string& name) { return CommPortExists(name, programFolder()); }

namespace {

// A name for `device` that stays the same when it is plugged in again: its /dev/serial/by-id
// link (or by-path, or /dev/serial0-1 on small boards), else the device itself.
std::string stableKey(const std::string& device) {
  std::error_code error;
  for (const char* folder : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
    for (const auto& link : std::filesystem::directory_iterator(folder, error)) {
      if (canonicalDevice(link.path().string()) == device) return link.path().string();
    }
  }
  for (const char* alias : {"/dev/serial0", "/dev/serial1"}) {
    if (canonicalDevice(alias) == device) return alias;
  }
  return device;
}

// "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)"
void describe(SerialPortEntry& entry, const QSerialPortInfo* info) {
  entry.text = entry.name + "  " + entry.device;
  // A board's header UART says which pins it is on; the system names it only "ttyAMA0".
  entry.description = boardUartDescription(entry.device);
  if (!entry.description.empty()) {
    entry.text += "  " + entry.description;
    return;
  }
  if (!info) return;
  entry.description = info->description().toStdString();
  const std::string maker = info->manufacturer().toStdString();
  if (!entry.description.empty()) entry.text += "  " + entry.description;
  if (!maker.empty()) entry.text += (entry.description.empty() ? "  (" : " (") + maker + ")";
}

}  // namespace

std::vector<SerialPortEntry> listSerialPorts(const std::string& folder) {
  const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  std::vector<SerialPortEntry> entries;
  std::vector<std::string> covered;
  for (int number = 1; number <= kHighestComPort; ++number) {
    SerialPortEntry entry;
    entry.name = "COM" + std::to_string(number);
    if (!portExists(entry.name, folder, ports, &entry.device)) continue;
    describe(entry, infoFor(ports, entry.device));
    covered.push_back(entry.device);
    entries.push_back(entry);
  }
  // Every other serial device present gets a name of its own after COM16; one of the fixed map
  // keeps its name even where a link lends that name to another device. Nothing is written here:
  // a name is remembered once the port is used (resolveComName).
  std::map<int, std::string> assigned = assignedPorts(folder);
  std::vector<std::pair<int, SerialPortEntry>> beyond;
  for (const QSerialPortInfo& info : ports) {
    const std::string device = canonicalDevice(info.systemLocation().toStdString());
    if (device.empty() || isMappedDevice(device) ||
        std::find(covered.begin(), covered.end(), device) != covered.end())
      continue;
    const int number = listedComNumber(assigned, stableKey(device));
    if (number <= 0) continue;
    SerialPortEntry entry;
    entry.name = "COM" + std::to_string(number);
    entry.device = device;
    describe(entry, &info);
    beyond.emplace_back(number, entry);
  }
  std::sort(beyond.begin(), beyond.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, entry] : beyond) entries.push_back(entry);
  return entries;
}

std::vector<SerialPortEntry> listSerialPorts() { return listSerialPorts(programFolder()); }

std::string resolveComName(const std::string& name, const std::string& folder) {
  const std::string path = devicePathFor(name, folder);
  if (!path.empty() || comPortNumber(name) <= kHighestComPort) return path;
  // A name the list gave a device beyond the map: remembered now that it is used.
  for (const SerialPortEntry& entry : listSerialPorts(folder)) {
    if (entry.name != name) continue;
    static_cast<void>(rememberComNumber(folder, comPortNumber(name), stableKey(entry.device)));
    return entry.device;
  }
  return {};
}
