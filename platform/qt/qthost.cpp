#include "platform/qt/qthost.h"

#include <QCoreApplication>

#include "platform/qt/eventwait.h"

QtHost::QtHost() { m_clock.start(); }

void QtHost::processEvents() {
  // The engine asks at every step of an exchange; a pass a millisecond is more than anyone can
  // click, and each costs a turn of the event loop.
  const int64_t now = m_clock.nsecsElapsed();
  if (now - m_lastPassNs < kPassIntervalNs) return;
  m_lastPassNs = now;
  QCoreApplication::processEvents();
}

int64_t QtHost::tickCount() { return m_clock.elapsed(); }

void QtHost::sleep(int ms) {
  // Clicks and repaints are still handled while the caller pauses.
  if (ms > 0) EventWait().run(ms);
}
