// pylorn-cli keeps the machine awake through the login manager while it works on the flash,
// against a stand-in login manager on a private bus that stands in for the system bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cliprocess.h"
#include "support/fakedesktop.h"
#include "support/hcsimprocess.h"

namespace {

// The system bus of the programs started meanwhile is `address`.
class SystemBusAt {
 public:
  explicit SystemBusAt(const std::string& address) { setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1); }
  ~SystemBusAt() { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }
  SystemBusAt(const SystemBusAt&) = delete;
  SystemBusAt& operator=(const SystemBusAt&) = delete;
};

TEST(CliSleepHold, HeldForEveryOperationOnTheFlashAndForNothingElse) {
  HcsimProcess hcsim{"cli-sleep"};
  const std::string image = hcsim.makeImage("1234");
  ASSERT_TRUE(hcsim.start({"--image", image}));
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.start());
  const SystemBusAt bus(desktop.address());

  const CliRun status({"status", "--port", "COM1", "--folder", hcsim.folder()});
  EXPECT_EQ(status.exitCode, 0) << status.errors();
  const CliRun verify({"verify", image, "--port", "COM1", "--fast", "--folder", hcsim.folder()});
  EXPECT_EQ(verify.exitCode, 0) << verify.errors();

  const std::vector<std::string> expected = {"inhibit 1 sleep:idle|Pylorn|Programming the hand control|block",
                                             "release 1"};
  EXPECT_TRUE(desktop.waitForEvent("release 1"));
  EXPECT_EQ(desktop.events(), expected) << "the status query holds nothing";
}

TEST(CliSleepHold, WithoutALoginManagerTheOperationGoesOn) {
  HcsimProcess hcsim{"cli-sleep"};
  const std::string image = hcsim.makeImage("1234");
  ASSERT_TRUE(hcsim.start({"--image", image}));
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.start({false, true, false}));
  const SystemBusAt bus(desktop.address());

  const CliRun verify({"verify", image, "--port", "COM1", "--fast", "--folder", hcsim.folder()});
  EXPECT_EQ(verify.exitCode, 0) << verify.errors();
  EXPECT_NE(verify.output().find("Contents are Identical"), std::string::npos) << verify.output();
}

}  // namespace
