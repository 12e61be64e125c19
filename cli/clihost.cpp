#include "cli/clihost.h"

#include "platform/interrupts.h"

void CliHost::processEvents() {
  QtHost::processEvents();
  takeInterrupt();
}

void CliHost::processEventsIfDue() {
  QtHost::processEventsIfDue();
  // The event pass may have been skipped; a press recorded meanwhile is still handled now.
  takeInterrupt();
}

void CliHost::takeInterrupt() {
  if (interruptPending()) m_interrupts.takePending();
}
