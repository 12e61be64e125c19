#include "cli/clihost.h"

#include "platform/interrupts.h"

void CliHost::processEvents() {
  QtHost::processEvents();
  takeInterrupt();
}

void CliHost::processEventsIfDue() {
  // No window waits for its turn: a loop's ask only hands on a press recorded meanwhile. The
  // event loop still runs when asked outright (after a question) and in every pause.
  takeInterrupt();
}

void CliHost::takeInterrupt() {
  if (interruptPending()) m_interrupts.takePending();
}
