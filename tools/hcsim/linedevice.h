#pragma once

#include <cstdint>
#include <string>

// What the device does after a byte: stay busy for `busyUs` (erasing, programming a block),
// then send `reply` (empty: nothing).
struct BootloaderAction {
  int64_t busyUs = 0;
  std::string reply;
};

// A hand control as the line sees it: bytes in, replies out, and a cable that may be pulled.
// The simulated bootloader is one; a recorded session played again is another.
class LineDevice {
 public:
  virtual ~LineDevice() = default;
  // Takes one byte from the line, received at `nowUs`.
  virtual BootloaderAction receive(uint8_t byte, int64_t nowUs) = 0;
  // True while every byte is data, 0x11 and 0x13 too (not flow control).
  virtual bool expectsData() const = 0;
  // True once the cable is pulled: the line is to be hung up.
  virtual bool hungUp() const = 0;
};
