/*
 * Tests LowLatency, which turns on a serial driver's low-latency flag while a port is open and
 * puts the old flags back afterwards. Its driver calls go through an ioctl function passed in,
 * which FakeDriver answers for TIOCGSERIAL and TIOCSSERIAL while counting writes. A real
 * pseudo-terminal, which has no serial settings, checks the default ioctl path.
 */
#include "platform/lowlatency.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A serial driver's settings as TIOCGSERIAL and TIOCSSERIAL reach them, or a terminal that has
// none (a pseudo-terminal).
struct FakeDriver {
  bool hasSettings = true;
  int flags = 0;
  // Counts TIOCSSERIAL writes, so the tests see when settings were written at all.
  int sets = 0;

  int ioctl(int /*handle*/, unsigned long request, void* argument) {
    // A terminal without driver settings fails each request with ENOTTY.
    if (!hasSettings) return errno = ENOTTY, -1;
    auto* serial = static_cast<serial_struct*>(argument);
    if (request == TIOCGSERIAL) {
      *serial = serial_struct{};
      serial->flags = flags;
      serial->type = PORT_16550A;
      return 0;
    }
    if (request == TIOCSSERIAL) {
      flags = serial->flags;
      ++sets;
      return 0;
    }
    return errno = EINVAL, -1;
  }
};

TEST(LowLatency, AskedForWhileOpenAndPutBackAfter) {
  struct Case {
    const char* name;
    bool hasSettings;
    int flagsBefore;
    bool lowWhileOpen;
    int setsAfterClose;  // how often the driver's settings were written
  };
  // Default mode: one write sets the flag on request and one clears it on restore, 2 in all.
  // Already low-latency: nothing is written and the flag stays on, as it was before. No settings:
  // request fails and nothing is written.
  const Case cases[] = {
      {"a driver in its default mode", true, ASYNC_SKIP_TEST, true, 2},
      {"a driver already in low-latency mode", true, ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY, true, 0},
      {"a terminal without driver settings", false, 0, false, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeDriver driver{row.hasSettings, row.flagsBefore};
    LowLatency latency([&driver](int handle, unsigned long request, void* argument) {
      return driver.ioctl(handle, request, argument);
    });
    // The handle 3 is only passed through; the fake driver ignores it.
    EXPECT_EQ(latency.request(3), row.lowWhileOpen);
    if (row.hasSettings) {
      EXPECT_TRUE(driver.flags & ASYNC_LOW_LATENCY);
    }
    latency.restore(3);
    EXPECT_EQ(driver.flags, row.flagsBefore) << "the old setting is back, and nothing else changed";
    EXPECT_EQ(driver.sets, row.setsAfterClose);
    // A restore after the first one writes nothing, so closing twice cannot undo another setting.
    latency.restore(3);
    EXPECT_EQ(driver.sets, row.setsAfterClose) << "a second close changes nothing";
  }
}

TEST(LowLatency, APseudoTerminalIsLeftAsItIs) {
  const int far = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(far, 0);
  ASSERT_EQ(::grantpt(far), 0);
  ASSERT_EQ(::unlockpt(far), 0);
  // The terminal side is opened through ptsname. The default LowLatency then uses the real ioctl,
  // and the request fails there.
  const int near = ::open(::ptsname(far), O_RDWR | O_NOCTTY);
  ASSERT_GE(near, 0);
  LowLatency latency;
  EXPECT_FALSE(latency.request(near));
  latency.restore(near);
  ::close(near);
  ::close(far);
}

}  // namespace
