#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/hcsimprocess.h"

// The hcsim program (as every test runs it) and the far end of its pseudo-terminal opened with
// plain POSIX calls, so these tests depend on nothing but the simulator.
class HcsimRunner : public HcsimProcess {
 public:
  HcsimRunner() : HcsimProcess("hcsim-test") {}
  ~HcsimRunner() { closeLine(); }

  // Opens the terminal raw at 19200 baud; with `xonXoff` the tty obeys the device's XOFF/XON.
  bool openLine(const std::string& device, bool xonXoff) {
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (m_fd < 0) return false;
    termios settings{};
    tcgetattr(m_fd, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B19200);
    if (xonXoff) settings.c_iflag |= IXON;
    return tcsetattr(m_fd, TCSANOW, &settings) == 0;
  }
  bool openLine(bool xonXoff = true) { return openLine(terminal(), xonXoff); }
  void closeLine() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  bool send(const std::string& bytes) { return send(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
  bool send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return false;
      done += size_t(written);
    }
    return true;
  }

  // What arrives up to and including the first "#", or within `timeoutMs`.
  std::string reply(int timeoutMs = 5000) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{m_fd, POLLIN, 0};
      if (::poll(&fd, 1, 10) <= 0) continue;
      char byte;
      if (::read(m_fd, &byte, 1) != 1) break;
      text += byte;
      if (byte == '#') break;
    }
    return text;
  }
  std::string exchange(const std::string& command, int timeoutMs = 5000) {
    send(command);
    return reply(timeoutMs);
  }

  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::ifstream log(path("log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

 private:
  int m_fd = -1;
};
