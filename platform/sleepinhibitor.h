#pragma once

#include <memory>
#include <string>

// A hold on the machine's sleep and idle: while it lives the desktop neither suspends nor locks.
// Destroying it lets the machine sleep again.
class SleepLock {
 public:
  virtual ~SleepLock() = default;
};

// What asking for a hold gave: the lock, or no lock and why none could be had.
struct SleepLockResult {
  std::unique_ptr<SleepLock> lock;
  std::string problem;
};

// Keeps the machine awake while the hand control's flash is worked on: a laptop that suspends in
// the middle of a run leaves the hand control without firmware.
class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Asks the system to hold off sleep and idle for the reason `why`. On success the result holds
  // the lock; otherwise it holds none and `problem` says why (no session manager, a refusal).
  [[nodiscard]] virtual SleepLockResult holdAwake(const std::string& why) = 0;
};
