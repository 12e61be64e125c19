#pragma once

#include <array>
#include <string_view>

// A command of the bootloader as the simulated hand control plays it: the opcode digit after
// "@@", how many characters its answer holds before the "#", and what the host allows it: the
// wait of each attempt and the number of attempts. The engine keeps its own table of the same
// commands; the tests compare the two, so that a wrong entry in either shows.
struct DeviceCommand {
  const char* name;
  char opcode;
  int replyLength;    // characters before "#"; -1: no answer to the command itself (a program run
                      // is answered "#" once its last block is in)
  int hostTimeoutMs;  // for a program run: from its last block to the "#"
  int hostAttempts;
};

inline constexpr std::array<DeviceCommand, 7> kDeviceCommands{{
    {"ping", '1', 0, 1000, 1},  // a select of page 00
    {"page select", '1', 0, 5000, 3},
    {"program run", '2', -1, 5000, 1},
    {"status", '3', 95, 2000, 1},
    {"erase", '5', 0, 20000, 1},
    {"block read", '6', 512, 3000, 3},  // one block: 256 bytes as 2 hex digits each
    {"block sum", '8', 2, 5000, 3},     // one block: its byte sum modulo 256 as 2 hex digits
}};

// The row called `name`; nullptr when there is none.
constexpr const DeviceCommand* deviceCommand(std::string_view name) {
  for (const DeviceCommand& command : kDeviceCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}
