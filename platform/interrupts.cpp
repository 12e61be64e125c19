#include "platform/interrupts.h"

#include <signal.h>

namespace {

volatile sig_atomic_t gInterrupted = 0;

void onInterrupt(int) { gInterrupted = 1; }

}  // namespace

void armInterrupts() {
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // The handler runs once; the disposition then goes back to the default, so the next press
  // ends the program without waiting for anyone to look at the record.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

void disarmInterrupts() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

bool takeInterrupt() {
  if (!gInterrupted) return false;
  gInterrupted = 0;
  return true;
}
