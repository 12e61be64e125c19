#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>

// A wait that keeps the program live: it handles events (clicks, repaints, the serial port's
// notifiers) until a watched signal arrives or the time is up, and costs no processor time
// meanwhile. It may be run again and again with the same signals; a run while another of the
// same wait is under way (an event handler that waits in turn) is refused: see running().
class EventWait {
 public:
  EventWait() {
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_context, [this] { m_woken = true; });
  }

  // Ends the wait when `sender` emits `signal`.
  template <typename Sender, typename Signal>
  void wakeOn(const Sender* sender, Signal signal) {
    QObject::connect(sender, signal, &m_context, [this] { m_woken = true; });
  }

  // Waits up to `ms` milliseconds, or until a watched signal comes.
  void run(int ms) {
    if (!QAbstractEventDispatcher::instance()) {
      // No event loop to sleep in (a program without QCoreApplication): a plain pause.
      QThread::msleep(static_cast<unsigned long>(std::max(ms, 0)));
      return;
    }
    m_running = true;
    m_woken = false;
    m_deadline.start(std::max(ms, 0));
    // One pass at a time rather than a nested QEventLoop: its quit() would cost a wake-up call
    // through the dispatcher on every reply.
    while (!m_woken) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_deadline.stop();
    m_running = false;
  }

  // Ends the run under way, from an event handled within it.
  void wake() { m_woken = true; }
  // The run under way has been woken and ends once the event being handled is done.
  bool woken() const { return m_woken; }

  // A run is under way (this is called from within it).
  bool running() const { return m_running; }

 private:
  QObject m_context;  // ends the connections with the wait
  QTimer m_deadline;
  bool m_woken = false;
  bool m_running = false;
};
