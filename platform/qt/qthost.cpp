#include "platform/qt/qthost.h"

#include <QCoreApplication>

#include "platform/qt/eventwait.h"

QtHost::QtHost() { m_clock.start(); }

void QtHost::processEvents() { QCoreApplication::processEvents(); }

int64_t QtHost::tickCount() { return m_clock.elapsed(); }

void QtHost::sleep(int ms) {
  // Clicks and repaints are still handled while the caller pauses.
  if (ms > 0) EventWait().run(ms);
}
