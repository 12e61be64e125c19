#include "platform/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

volatile sig_atomic_t gInterrupted = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int gWakePipe[2] = {-1, -1};

void onInterrupt(int number) {
  gInterrupted = number;
  if (gWakePipe[1] >= 0) {
    const int saved = errno;
    const char press = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], &press, 1);
    errno = saved;
  }
}

}  // namespace

int interruptWakeFd() {
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  return gWakePipe[0];
}

void armInterrupts() {
  gInterrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // The handler runs once; the disposition then goes back to the default, so the next press
  // ends the program without waiting for anyone to look at the record.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int number : kStopSignals) sigaction(number, &action, nullptr);
}

void disarmInterrupts() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int number : kStopSignals) sigaction(number, &action, nullptr);
}

int takeInterrupt() {
  char presses[16];
  if (gWakePipe[0] >= 0) {
    while (::read(gWakePipe[0], presses, sizeof presses) > 0) {
    }
  }
  const int number = gInterrupted;
  gInterrupted = 0;
  return number;
}
