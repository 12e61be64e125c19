#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>

// A wait that keeps the program live: it handles events (clicks, repaints, the serial port's
// notifiers) until a watched signal arrives or the time is up, and costs no processor time
// meanwhile.
class EventWait {
 public:
  // Ends the wait when `sender` emits `signal`.
  template <typename Sender, typename Signal>
  void wakeOn(const Sender* sender, Signal signal) {
    QObject::connect(sender, signal, &m_context, [this] { m_woken = true; });
  }

  // Waits up to `ms` milliseconds.
  void run(int ms) {
    if (!QAbstractEventDispatcher::instance()) {
      // No event loop to sleep in (a program without QCoreApplication): a plain pause.
      QThread::msleep(static_cast<unsigned long>(std::max(ms, 0)));
      return;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &m_context, [this] { m_woken = true; });
    deadline.start(std::max(ms, 0));
    // One pass at a time rather than a nested QEventLoop: its quit() would cost a wake-up call
    // through the dispatcher on every reply.
    while (!m_woken) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

 private:
  QObject m_context;  // ends the connections with the wait
  bool m_woken = false;
};
