#include "cli/clihost.h"

#include "platform/interrupts.h"

void CliHost::processEvents() {
  QtHost::processEvents();
  // The event pass may have been skipped; a press recorded meanwhile is still handled now.
  if (interruptPending()) m_interrupts.takePending();
}
