#include "platform/qt/qthost.h"

#include <QCoreApplication>

#include "platform/qt/eventwait.h"

QtHost::QtHost() { m_clock.start(); }

void QtHost::processEvents() { pass(); }

void QtHost::processEventsIfDue() {
  // A turn a frame (what a 60 Hz screen shows) is all a click or a repaint needs. A turn of the
  // event loop costs a good part of what the program spends on a block sum's exchange, whose
  // steps come a few milliseconds apart.
  if (m_clock.nsecsElapsed() - m_lastPassNs < kFrameNs) return;
  pass();
}

void QtHost::pass() {
  m_lastPassNs = m_clock.nsecsElapsed();
  QCoreApplication::processEvents();
}

int64_t QtHost::tickCount() { return m_clock.elapsed(); }

void QtHost::sleep(int ms) {
  // Clicks and repaints are still handled while the caller pauses.
  if (ms > 0) EventWait().run(ms);
}
