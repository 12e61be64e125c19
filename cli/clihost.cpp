#include "cli/clihost.h"

void CliHost::processEvents() {
  QtHost::processEvents();
  m_interrupts.takePending();
}
