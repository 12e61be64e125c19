#include "cli/clihost.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <csignal>

#include "platform/interrupts.h"

namespace {

// pylorn-cli has no window: the engine's loops only hand on a Ctrl+C, and the event loop runs when
// the engine asks outright.
TEST(CliHost, ALoopsAskTakesACtrlCButRunsNoEvents) {
  armInterrupts();
  CliHost host;
  int signalled = 0;
  host.setInterruptHandler([&signalled](int number) { signalled = number; });
  bool timerRan = false;
  QTimer::singleShot(0, [&timerRan] { timerRan = true; });
  std::raise(SIGINT);

  host.processEventsIfDue();
  EXPECT_EQ(signalled, SIGINT) << "the press is handed on at a loop's ask";
  EXPECT_FALSE(timerRan) << "a loop's ask runs no events";

  host.processEvents();
  EXPECT_TRUE(timerRan) << "asked outright, the event loop runs";
  disarmInterrupts();
}

}  // namespace
