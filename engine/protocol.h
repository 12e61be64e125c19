#pragma once

#include <array>

// One command of the hand control's bootloader as the link sends it: the opcode digit after
// "@@", the length of the reply before its "#", how long one attempt waits for that reply, and
// how often the command is sent before the exchange counts as failed.
struct BootloaderCommand {
  const char* name;
  char opcode;
  int replyLength;  // characters before "#"; -1: the command itself awaits nothing
  int timeoutMs;    // for each attempt
  int attempts;
};

// The bootloader's whole vocabulary. The simulated hand control keeps a table of its own, so
// that a wrong entry in either shows as a disagreement between the two.
namespace protocol {

// A select of page 00, sent to learn whether the bootloader listens.
inline constexpr BootloaderCommand kPing{"ping", '1', 0, 1000, 1};
inline constexpr BootloaderCommand kPageSelect{"page select", '1', 0, 5000, 3};
// Awaits nothing itself: the run's raw blocks follow it, and only after the last of them does
// the hand control answer "#", within the time-out.
inline constexpr BootloaderCommand kProgramRun{"program run", '2', -1, 5000, 1};
inline constexpr BootloaderCommand kStatus{"status", '3', 95, 2000, 1};
inline constexpr BootloaderCommand kErase{"erase", '5', 0, 20000, 1};
// One block: its 256 bytes as 2 hex digits each, in address order.
inline constexpr BootloaderCommand kBlockRead{"block read", '6', 512, 3000, 3};
// One block: its byte sum modulo 256 as 2 hex digits.
inline constexpr BootloaderCommand kBlockSum{"block sum", '8', 2, 5000, 3};

inline constexpr std::array kCommands{kPing,  kPageSelect, kProgramRun, kStatus,
                                      kErase, kBlockRead,  kBlockSum};

}  // namespace protocol
