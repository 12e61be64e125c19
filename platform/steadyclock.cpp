/*
 * Reads the monotonic clock and scales its seconds and nanoseconds into whole milliseconds or
 * microseconds.
 */
#include "platform/steadyclock.h"

#include <ctime>

int64_t steadyMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Leftover nanoseconds are cut off, not rounded.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t steadyMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
