#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>

// A wait that keeps the program live: it runs the event loop (clicks, repaints, the serial
// port's notifiers) until a watched signal arrives or the time is up, and costs no processor
// time meanwhile.
class EventWait {
 public:
  // Ends the wait when `sender` emits `signal`.
  template <typename Sender, typename Signal>
  void wakeOn(const Sender* sender, Signal signal) {
    QObject::connect(sender, signal, &m_loop, &QEventLoop::quit);
  }

  // Waits up to `ms` milliseconds.
  void run(int ms) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    deadline.start(std::max(ms, 0));
    m_loop.exec();
  }

 private:
  QEventLoop m_loop;
};
