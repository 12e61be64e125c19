#include "platform/qt/qtserialport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/polllinewait.h"
#include "platform/qt/serialportlist.h"
#include "platform/termiosport.h"
#include "support/hcsimprocess.h"

namespace {

namespace fs = std::filesystem;

class RealTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(HcsimProcess::program())) << "build the hcsim target first";
  }

  // Writes `command` and collects the reply up to "#", waiting in short slices as the link does.
  static std::string exchange(QtSerialPort& port, const std::string& command) {
    EXPECT_TRUE(
        port.write(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size())));
    std::string reply;
    for (int slice = 0; slice < 500; ++slice) {
      uint8_t byte = 0;
      while (port.bytesWaiting() > 0 && port.read(&byte, 1) == 1) {
        reply.push_back(static_cast<char>(byte));
        if (byte == '#') return reply;
      }
      port.waitReadable(10);
    }
    return reply;
  }

  // Starts hcsim and opens `port`, as configured so far, on its terminal.
  bool openOnHcsim(QtSerialPort& port) {
    if (!hcsim.start()) return false;
    port.setPortName(hcsim.port());
    return port.open();
  }

  HcsimProcess hcsim{"qtserial"};
};

TEST_F(RealTerminal, PingsThroughTheLinkedName) {
  QtSerialPort port;
  port.setSettings(LineSettings{});
  port.setSoftwareFlowControl(true);
  port.setBufferSizes(4096, 4096);
  ASSERT_TRUE(openOnHcsim(port));
  EXPECT_EQ(exchange(port, "@@100XXXXXX"), "#");
  EXPECT_EQ(port.bytesToWrite(), 0);
  port.close();
  EXPECT_FALSE(port.isOpen());
  hcsim.stop();
  EXPECT_EQ(hcsim.loggedCommands(), std::vector<std::string>{"@@100XXXXXX"});
}

TEST_F(RealTerminal, AWaitFromWithinAWaitLeavesTheOuterWaitItsDeadline) {
  QtSerialPort port;
  ASSERT_TRUE(openOnHcsim(port));
  // A click handled during the wait that talks to the silent line in turn.
  bool innerRan = false;
  QTimer::singleShot(20, [&] {
    port.waitReadable(30);
    innerRan = true;
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(port.waitReadable(300));
  EXPECT_TRUE(innerRan);
  EXPECT_GE(clock.elapsed(), 300) << "the outer wait ended with the inner one";
}

// A reply due at once is awaited on the line alone: the event loop gets its turn between
// exchanges, not in the middle of each. A wait that lasts longer hands the window its turns.
TEST_F(RealTerminal, AQuickReplyIsHeardWithoutATurnOfTheEventLoopAndASlowWaitHandlesEvents) {
  QtSerialPort port;
  ASSERT_TRUE(openOnHcsim(port));
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  const std::string ping = "@@100XXXXXX";
  ASSERT_TRUE(port.write(reinterpret_cast<const uint8_t*>(ping.data()), static_cast<int>(ping.size())));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(port.waitReadable(2000));
  // On a machine too busy to answer within the line-only part, the event loop had its turn.
  if (clock.elapsed() < 16) {
    EXPECT_FALSE(handled) << "a turn of the event loop for a reply within a frame";
  }
  uint8_t reply[16];
  EXPECT_EQ(port.read(reply, sizeof reply), 1);
  EXPECT_FALSE(port.waitReadable(100)) << "a silent line";
  EXPECT_TRUE(handled) << "the window had no turn in a wait of 100 ms";
}

TEST_F(RealTerminal, AnExchangeFromWithinARestHearsItsReply) {
  QtSerialPort port;
  ASSERT_TRUE(openOnHcsim(port));
  // A click handled while the port rests, that pings the hand control in turn.
  bool answered = false;
  qint64 innerMs = -1;
  QTimer::singleShot(20, [&] {
    QElapsedTimer clock;
    clock.start();
    const std::string ping = "@@100XXXXXX";
    port.write(reinterpret_cast<const uint8_t*>(ping.data()), static_cast<int>(ping.size()));
    answered = port.waitReadable(2000);
    innerMs = clock.elapsed();
  });
  port.rest(300);
  EXPECT_TRUE(answered);
  EXPECT_LT(innerMs, 1000) << "the reply was heard only when the inner wait ran out";
}

TEST_F(RealTerminal, LinkedTerminalExistsAndIsListed) {
  ASSERT_TRUE(hcsim.start());
  fs::create_symlink("/dev/null", hcsim.path("ports/COM2"));
  fs::create_symlink(hcsim.path("nothing-here"), hcsim.path("ports/COM4"));

  EXPECT_TRUE(CommPortExists("COM1", hcsim.folder()));
  EXPECT_FALSE(CommPortExists("COM2", hcsim.folder())) << "a character device that is no terminal";
  EXPECT_FALSE(CommPortExists("COM4", hcsim.folder())) << "a dangling link";
  EXPECT_FALSE(CommPortExists("COM17", hcsim.folder()));

  const std::string device = fs::canonical(hcsim.port()).string();
  const std::vector<SerialPortEntry> entries = listSerialPorts(hcsim.folder());
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front().name, "COM1");
  EXPECT_EQ(entries.front().device, device);
  EXPECT_EQ(entries.front().text, "COM1  " + device);
  for (const SerialPortEntry& entry : entries) EXPECT_NE(entry.name, "COM2");
}

TEST_F(RealTerminal, OpenFailuresSayWhy) {
  ASSERT_TRUE(hcsim.start());
  QtSerialPort missing;
  missing.setPortName(hcsim.path("ports/COM9"));
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(missing.lastOpenError(), SerialOpenError::NotFound);

  QtSerialPort first;
  QtSerialPort second;
  first.setPortName(hcsim.port());
  second.setPortName(hcsim.port());
  ASSERT_TRUE(first.open());
  EXPECT_FALSE(second.open());
  EXPECT_EQ(second.lastOpenError(), SerialOpenError::Busy);
  first.close();
  EXPECT_TRUE(second.open()) << "free again once closed";
}

// A pseudo-terminal whose far end this test holds, so it can hang up like an unplugged adapter:
// closing the far end hangs the near end up, and its reads return 0 bytes from then on.
class FarEnd {
 public:
  FarEnd() : m_fd(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0) m_device = ::ptsname(m_fd);
  }
  ~FarEnd() { hangUp(); }
  const std::string& device() const { return m_device; }
  void hangUp() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
  std::string m_device;
};

TEST(HangUp, AReadOfNothingAfterAHangUpIsTheLostLineAndSilenceIsNot) {
  struct Case {
    const char* name;
    bool hangUp;
  };
  for (const Case& row : {Case{"the far end silent", false}, Case{"the far end hung up", true}}) {
    SCOPED_TRACE(row.name);
    FarEnd far;
    ASSERT_FALSE(far.device().empty());
    QtSerialPort port;
    port.setSoftwareFlowControl(true);
    port.setPortName(far.device());
    ASSERT_TRUE(port.open());
    if (row.hangUp) far.hangUp();
    uint8_t bytes[16];
    // The reply wait reads first and asks afterwards: the read alone must tell.
    EXPECT_EQ(port.read(bytes, sizeof bytes), 0);
    EXPECT_EQ(port.linkLost(), row.hangUp);
    EXPECT_EQ(port.lostCause().empty(), !row.hangUp) << "the cause is kept: " << port.lostCause();
    port.close();
  }
}

// The lock is the device's: another name for the same device is refused too, even for root.
TEST_F(RealTerminal, ASecondProgramCannotReachTheDeviceByAnotherPath) {
  ASSERT_TRUE(hcsim.start());
  QtSerialPort first;
  QtSerialPort second;
  first.setPortName(hcsim.port());
  second.setPortName(fs::canonical(hcsim.port()).string());
  ASSERT_TRUE(first.open());
  EXPECT_FALSE(second.open());
  EXPECT_EQ(second.lastOpenError(), SerialOpenError::Busy);
  first.close();
  EXPECT_TRUE(second.open());
}

// The line as another holder left it (a pseudo-terminal's far end keeps it) is what it finds
// after we are done: raw mode, speed and flow control all put back.
TEST(TerminalSettings, AreAsTheyWereOnceThePortIsClosed) {
  FarEnd far;
  ASSERT_FALSE(far.device().empty());
  const int watcher = ::open(far.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(watcher, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(watcher, &before), 0);
  QtSerialPort port;
  port.setSoftwareFlowControl(true);
  port.setPortName(far.device());
  ASSERT_TRUE(port.open());
  termios during{};
  ASSERT_EQ(::tcgetattr(watcher, &during), 0);
  EXPECT_EQ(during.c_lflag & ICANON, 0u) << "raw while open";
  EXPECT_EQ(during.c_iflag & (IXON | IXOFF | IXANY), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(::cfgetospeed(&during), static_cast<speed_t>(B19200));
  port.close();
  termios after{};
  ASSERT_EQ(::tcgetattr(watcher, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(watcher);
}

// The command line's port waits in poll(): it hears the hand control, and a Ctrl+C ends a wait on
// a silent line and is handed on at once.
TEST_F(RealTerminal, PolledPortPingsAndAPressEndsItsWait) {
  int press[2];
  ASSERT_EQ(::pipe(press), 0);
  int pressesSeen = 0;
  PollLineWait wait(press[0], [&] {
    char byte;
    pressesSeen += static_cast<int>(::read(press[0], &byte, 1));
  });
  TermiosPort port(wait);
  ASSERT_TRUE(hcsim.start({"--silent"}));
  port.setPortName(hcsim.port());
  ASSERT_TRUE(port.open());
  ASSERT_EQ(::write(press[1], "x", 1), 1);
  EXPECT_FALSE(port.waitReadable(20000)) << "a silent line";
  EXPECT_EQ(pressesSeen, 1);
  port.close();
  hcsim.stop();

  HcsimProcess answering("qtserial-poll");
  ASSERT_TRUE(answering.start());
  port.setPortName(answering.port());
  ASSERT_TRUE(port.open());
  const std::string ping = "@@100XXXXXX";
  ASSERT_TRUE(port.write(reinterpret_cast<const uint8_t*>(ping.data()), static_cast<int>(ping.size())));
  std::string reply;
  for (int slice = 0; slice < 500 && reply.find('#') == std::string::npos; ++slice) {
    port.waitReadable(10);
    uint8_t bytes[16];
    const int got = port.read(bytes, sizeof bytes);
    reply.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max(got, 0)));
  }
  EXPECT_EQ(reply, "#");
  ::close(press[0]);
  ::close(press[1]);
}

}  // namespace
