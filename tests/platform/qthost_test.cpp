#include "platform/qt/qthost.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Asked outright, the window gets its turn at once; asked at every step of an exchange, only
// once its last turn is a frame (16 ms) old.
TEST(QtHost, TheWindowGetsItsTurnAtOnceWhenAskedAndOnceAFrameFromALoop) {
  QtHost host;
  int ran = 0;
  const auto post = [&ran] { QTimer::singleShot(0, [&ran] { ++ran; }); };

  QElapsedTimer sinceTurn;
  sinceTurn.start();
  post();
  host.processEvents();
  EXPECT_EQ(ran, 1);

  post();
  host.processEventsIfDue();
  // A stalled machine may have let the frame pass already.
  if (sinceTurn.elapsed() < 16) {
    EXPECT_EQ(ran, 1) << "a loop's ask within a frame of the last turn";
  }
  sinceTurn.start();
  host.processEvents();
  EXPECT_EQ(ran, 2) << "asked outright, whenever the last turn was";

  post();
  QElapsedTimer waited;
  waited.start();
  while (ran < 3 && waited.elapsed() < 5000) host.processEventsIfDue();
  EXPECT_EQ(ran, 3) << "a loop that asks gets a turn";
  EXPECT_GE(sinceTurn.elapsed(), 16) << "but not before a frame has passed";
}

}  // namespace
