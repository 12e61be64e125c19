#pragma once

#include <QTimer>
#include <functional>
#include <string>

class CWizardController;
struct OperationFlags;

// SIGTERM and SIGHUP (a shutdown, a closed session) and Ctrl+C for the window program, which
// nobody may be watching when they come. During programming, a verification or a read they are
// taken like the Cancel button, without its confirmation: the operation stops at its next safe
// point and writes its history line. Message boxes are no longer shown: their texts go to
// `tell`. Once no operation runs and no page works on the line (at once, when idle), the
// program ends as after Exit: settings saved, port closed.
class SignalStop {
 public:
  struct Services {
    std::function<void(const std::string&)> tell;  // a notice for whoever reads the program's output
    std::function<void()> stopAsking;              // no more message boxes; an open one is closed
    std::function<void()> end;                     // settings saved, port closed, event loop left
  };

  SignalStop(CWizardController& controller, const OperationFlags& flags, Services services);

  // The signal recorded by platform/interrupts, from the event loop.
  void onSignal(int signal);
  // end() has run: a program not yet in its event loop must not enter it.
  bool ended() const { return m_ended; }

 private:
  void endWhenIdle();

  CWizardController& m_controller;
  const OperationFlags& m_flags;
  Services m_services;
  QTimer m_idleCheck;
  bool m_stopping = false;
  bool m_ended = false;
};
