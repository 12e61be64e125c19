#pragma once

#include <QSocketNotifier>
#include <memory>
#include <vector>

#include "platform/linewait.h"
#include "platform/qt/eventwait.h"

// The line waits of the window: the event loop runs meanwhile (clicks, repaints, timers), and
// notifiers of our own on the port's descriptor end the wait when the line has news. The first
// few milliseconds of a wait for input, when a reply is due, are spent on the descriptor alone.
// Bytes that come while nobody waits for them switch the reader off until the next wait for
// input.
// A wait from within a wait (an event handler that talks to the hand control) runs on its own,
// and the outer one keeps its deadline.
class NotifierLineWait : public LineWait {
 public:
  NotifierLineWait();
  ~NotifierLineWait() override;

  bool waitFor(int fd, bool input, bool output, int ms) override;
  void pause(int ms) override;
  void interrupt() override;
  void forget(int fd) override;

 private:
  // Notifiers on `fd`, made when the descriptor changes.
  void watch(int fd);
  // Runs a wait of `ms`, the reply wait when none runs, else one of its own.
  void run(int ms);
  // Ends the innermost wait under way.
  void wakeInnermost();

  int m_fd = -1;
  std::unique_ptr<QSocketNotifier> m_reader;
  std::unique_ptr<QSocketNotifier> m_writer;
  // Made once: connecting a wait's signals for every reply costs more than the wait on a fast line.
  EventWait m_wait;
  std::vector<EventWait*> m_running;  // innermost last
  bool m_lineNews = false;            // a notifier fired during the innermost wait
};
