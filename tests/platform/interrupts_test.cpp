// The stop signals' record, with real signals sent to this process: a press is seen without a
// call into the kernel, taken once, and its wake-up is emptied with it, so that no later poll
// wakes for it again.
#include "platform/interrupts.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool wakeReadable() {
  pollfd wake{interruptWakeFd(), POLLIN, 0};
  return ::poll(&wake, 1, 0) == 1;
}

class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(interruptWakeFd(), 0);
    armInterrupts();
  }
  void TearDown() override { disarmInterrupts(); }
};

TEST_F(Interrupts, EachSignalIsSeenTakenOnceAndItsWakeUpEmptied) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    armInterrupts();  // the handler runs once per arming
    EXPECT_FALSE(interruptPending());
    EXPECT_FALSE(wakeReadable());
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    EXPECT_TRUE(interruptPending());
    EXPECT_TRUE(wakeReadable()) << "a poll asleep on the line wakes for it";
    EXPECT_EQ(takeInterrupt(), signal);
    EXPECT_FALSE(interruptPending());
    EXPECT_FALSE(wakeReadable()) << "nothing left to wake the next poll";
    EXPECT_EQ(takeInterrupt(), 0);
  }
}

TEST_F(Interrupts, ArmingForgetsAPressNobodyTook) {
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  ASSERT_TRUE(interruptPending());
  armInterrupts();
  EXPECT_FALSE(interruptPending());
  EXPECT_FALSE(wakeReadable());
  EXPECT_EQ(takeInterrupt(), 0);
}

}  // namespace
