#include "cli/clihost.h"

#include "platform/interrupts.h"

void CliHost::processEvents() {
  QtHost::processEvents();
  if (takeInterrupt() && m_onInterrupt) m_onInterrupt();
}
