#include "platform/interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Lock-free, so the handler may set it, and read without a call into the kernel.
std::atomic<int> gInterrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int gWakePipe[2] = {-1, -1};

void onInterrupt(int number) {
  gInterrupted.store(number);
  if (gWakePipe[1] >= 0) {
    const int saved = errno;
    const char press = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], &press, 1);
    errno = saved;
  }
}

void emptyWakePipe() {
  char presses[16];
  if (gWakePipe[0] < 0) return;
  while (::read(gWakePipe[0], presses, sizeof presses) > 0) {
  }
}

}  // namespace

int interruptWakeFd() {
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  return gWakePipe[0];
}

void armInterrupts() {
  emptyWakePipe();
  gInterrupted.store(0);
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
  emptyWakePipe();
  return gInterrupted.exchange(0);
}

bool interruptPending() { return gInterrupted.load() != 0; }
