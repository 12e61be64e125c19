#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/virtualhost.h"
#include "tools/hcsim/simulatedhandcontrol.h"

// The in-process simulated hand control on a virtual clock, with the verbs its tests speak.
class HandControlFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim.open()); }

  void send(const std::string& bytes) {
    ASSERT_TRUE(sim.write(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size())));
  }
  void send(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(sim.write(bytes.data(), int(bytes.size()))); }

  // Everything received up to and including the first "#", or what came within `timeoutMs`.
  std::string reply(int timeoutMs = 30000) {
    std::string text;
    const int64_t deadline = host.tickCount() + timeoutMs;
    while (host.tickCount() < deadline) {
      uint8_t byte;
      while (sim.read(&byte, 1) == 1) {
        text += char(byte);
        if (byte == '#') return text;
      }
      sim.waitReadable(int(deadline - host.tickCount()));
    }
    return text;
  }

  std::string exchange(const std::string& command, int timeoutMs = 30000) {
    send(command);
    return reply(timeoutMs);
  }

  // A run of `blocks` blocks at `offset` of the selected page, with its data.
  void sendRun(int offset, const std::vector<uint8_t>& data) {
    const int blocks = int(data.size() / 256);
    send("@@2" + hex(offset, 4) + hex(blocks & 0xFF, 2) + "XX");
    send(data);
  }

  static std::string hex(unsigned value, int width) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value >>= 4) text[size_t(i)] = digits[value & 0xF];
    return text;
  }

  // A pattern that holds every byte value, the line's control characters among them.
  static std::vector<uint8_t> pattern(size_t size, unsigned seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 7 + i / 256 + seed) & 0xFF);
    return bytes;
  }

  VirtualHost host;
  SimulatedHandControl sim{host};
};
