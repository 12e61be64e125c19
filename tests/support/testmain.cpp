#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/qt/eventloop.h"

// Every test program has a QApplication, so widgets can be built without a display, on the event
// loop the programs run on.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  useQtEventLoop();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
