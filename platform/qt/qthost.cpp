#include "platform/qt/qthost.h"

#include <QCoreApplication>
#include <QThread>

QtHost::QtHost() { m_clock.start(); }

void QtHost::processEvents() { QCoreApplication::processEvents(); }

int64_t QtHost::tickCount() { return m_clock.elapsed(); }

void QtHost::sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}
