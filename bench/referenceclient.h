#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/hexpad.h"

// The yardstick of the benchmarks: a tight client with no user interface. Raw termios at
// 19 200 baud with output flow control (the driver honours XON/XOFF), blocking writes, replies
// gathered 4 KB at a time until their "#". It does exactly the exchange the program does for a
// whole image, in the same order, with nothing around it.
class ReferenceClient {
 public:
  using PhaseMark = std::function<void(const char* phase)>;

  explicit ReferenceClient(const std::string& device) {
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &tio) != 0) return;
    cfmakeraw(&tio);
    cfsetspeed(&tio, B19200);
    tio.c_iflag |= IXON;
    ::tcsetattr(m_fd, TCSANOW, &tio);
  }
  ~ReferenceClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  ReferenceClient(const ReferenceClient&) = delete;
  ReferenceClient& operator=(const ReferenceClient&) = delete;

  // Erases, writes the first `blocks` programmed blocks of `image` (1 MB, file order; every
  // programmed block holds data) one run per half, then compares their block sums. `mark` is
  // told where each phase begins.
  bool program(const std::vector<uint8_t>& image, int blocks, const PhaseMark& mark) {
    mark("erase wait");
    if (!exchange("@@5XXXXXXXX", 0, 30000)) return false;
    mark("runs");
    int left = blocks;
    for (int bank = 0; bank < 8 && left > 0; ++bank) {
      for (const Half& half : kHalves) {
        if (left == 0) break;
        if (!selectPage(bank, half)) return false;
        const int count = std::min(half.last - half.first + 1, left);
        left -= count;
        const std::string run =
            "@@2" + HexPad(offset(half.first), 4) + HexPad(static_cast<uint32_t>(count), 2) + "XX";
        if (!writeAll(run.data(), run.size())) return false;
        const uint8_t* data = image.data() + bank * 0x20000 + half.first * 256;
        if (!writeAll(data, static_cast<size_t>(count) * 256)) return false;
        // The write returns with up to the terminal's buffer still to cross the line.
        if (!awaitReply(0, 5000 + kTerminalBufferMs)) return false;
      }
    }
    mark("fast verify");
    return compareSums(image, blocks);
  }

  // Compares the block sums of the first `blocks` programmed blocks of `image` with the hand
  // control's.
  bool compareSums(const std::vector<uint8_t>& image, int blocks) {
    return eachBlock(blocks, [&](int bank, int block) {
      if (!exchange("@@8" + HexPad(offset(block), 4) + "01XX", 2, 5000)) return false;
      const uint8_t* data = image.data() + bank * 0x20000 + block * 256;
      unsigned sum = 0;
      for (int i = 0; i < 256; ++i) sum += data[i];
      return ReadHexByte(m_reply, 0) == static_cast<int>(sum & 0xFF);
    });
  }

  // From now on the terminal holds each reply until all of it is in (its VMIN at the reply's
  // length) before it wakes the client, and one wait and one read take it: the least any client
  // can spend on an exchange with this terminal, whatever it does around it.
  void gatherWholeReplies() { m_gather = true; }

  // Reads the first `blocks` programmed blocks back, one "@@6" per block.
  bool readAll(int blocks) {
    return eachBlock(blocks, [&](int, int block) {
      return exchange("@@6" + HexPad(offset(block), 4) + "01XX", 512, 5000);
    });
  }

 private:
  struct Half {
    int first, last, pageOffset;
  };
  // The low half of bank b is page 2b + 1, the high half page 2b.
  static constexpr Half kHalves[] = {{0, 255, 1}, {384, 511, 0}};

  // Calls `perBlock(bank, block)` for the first `blocks` programmed blocks in programming order,
  // selecting each half's page first; false as soon as a call or a page select fails.
  template <typename PerBlock>
  bool eachBlock(int blocks, PerBlock perBlock) {
    int left = blocks;
    for (int bank = 0; bank < 8 && left > 0; ++bank) {
      for (const Half& half : kHalves) {
        if (left == 0) break;
        if (!selectPage(bank, half)) return false;
        for (int block = half.first; block <= half.last && left > 0; ++block, --left) {
          if (!perBlock(bank, block)) return false;
        }
      }
    }
    return true;
  }

  static constexpr int kTerminalBufferMs = 30000;  // a pseudo-terminal holds about 16 KB

  static uint32_t offset(int block) { return static_cast<uint32_t>((block * 256) & 0xFFFF); }

  bool selectPage(int bank, const Half& half) {
    return exchange("@@1" + HexPad(static_cast<uint32_t>(2 * bank + half.pageOffset), 2) + "XXXXXX", 0, 5000);
  }

  bool exchange(const std::string& command, size_t replyLength, int timeoutMs) {
    if (m_gather) wakeAfter(replyLength + 1);
    return writeAll(command.data(), command.size()) && awaitReply(replyLength, timeoutMs);
  }

  // The terminal's VMIN counts at most 255.
  void wakeAfter(size_t bytes) {
    const auto minimum = static_cast<cc_t>(std::min<size_t>(bytes, 255));
    termios tio{};
    if (minimum == m_minimum || ::tcgetattr(m_fd, &tio) != 0) return;
    tio.c_cc[VMIN] = minimum;
    if (::tcsetattr(m_fd, TCSANOW, &tio) == 0) m_minimum = minimum;
  }

  bool writeAll(const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = ::write(m_fd, at, size);
      if (n <= 0) return false;
      at += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  bool awaitReply(size_t replyLength, int timeoutMs) {
    m_reply.clear();
    for (;;) {
      pollfd in{m_fd, POLLIN, 0};
      if (::poll(&in, 1, timeoutMs) <= 0) return false;
      const ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
      if (n <= 0) return false;
      m_reply.append(m_buffer, static_cast<size_t>(n));
      if (m_reply.back() == '#') return m_reply.size() == replyLength + 1;
    }
  }

  int m_fd = -1;
  bool m_gather = false;
  cc_t m_minimum = 1;  // as cfmakeraw() leaves it
  char m_buffer[4096];
  std::string m_reply;
};
