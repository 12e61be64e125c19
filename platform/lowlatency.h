#pragma once

#include <functional>

// The serial driver's low-latency mode, asked for while the port is open: the driver then hands
// received bytes over at once instead of on its own timer (an FTDI adapter otherwise holds a short
// reply up to 16 ms, which makes a block-sum comparison two to three times as long). Drivers
// allow it without privileges; where one has no such setting (a pseudo-terminal), nothing happens.
class LowLatency {
 public:
  // The system's ioctl(), replaceable so that tests can stand in for a driver.
  using Ioctl = std::function<int(int handle, unsigned long request, void* argument)>;

  LowLatency();
  explicit LowLatency(Ioctl ioctl) : m_ioctl(std::move(ioctl)) {}

  // Asks the driver behind `handle` for low latency and remembers what it had. True when the
  // driver is in low-latency mode afterwards.
  bool request(int handle);
  // Puts back what request() found, when it changed anything; forgets it either way.
  void restore(int handle);

 private:
  Ioctl m_ioctl;
  bool m_changed = false;
  int m_oldFlags = 0;
};
