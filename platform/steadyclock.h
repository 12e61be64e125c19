#pragma once

#include <cstdint>

// Milliseconds of real time since an arbitrary start; never goes backwards. For what runs in
// real time whatever the Host's clock says: a download moves its bytes on the network's time,
// while the tests' Host clock stands still unless they sleep. Waits on the hand control use the
// Host's tickCount instead.
int64_t steadyMilliseconds();

// The same clock in microseconds, for time stamps finer than a byte's time on the line.
int64_t steadyMicroseconds();
