#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "tools/hcsim/linedevice.h"

// Serves a hand control (the simulated bootloader, or a recorded session played again) on a
// pseudo-terminal, in real time, as a hand control on a serial cable
// would: at the line rate when a baud rate is given (otherwise as fast as bytes come), with the
// device's XON/XOFF flow control (XOFF while more than a few bytes wait to be handled, XON once
// they are), and honouring XOFF/XON from the peer between commands. Bytes of a program run's
// data are always data. It blocks in poll() and uses no CPU while the line is quiet.
class PtyDevice {
 public:
  explicit PtyDevice(LineDevice& device) : m_device(device) {}
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // 0: no pacing. Otherwise 10 bits a byte at this rate, both ways.
  void setBaud(int baud) { m_byteUs = baud > 0 ? 10'000'000.0 / baud : 0.0; }
  void setXoffThreshold(int bytes) { m_xoffThreshold = bytes; }

  // Creates the pseudo-terminal in raw mode. False with `error` set when that fails.
  bool open(std::string& error);
  const std::string& slavePath() const { return m_slavePath; }

  // Serves the line until `stopFd` becomes readable, or until the device hangs up (then the
  // pseudo-terminal is gone).
  void serve(int stopFd);

  // Microseconds since open(), the time the device's log uses.
  int64_t elapsedUs() const;

 private:
  struct Reply {
    std::string bytes;
    int64_t dueUs;
  };

  void takeInput(int64_t now);
  void hangUp();
  void handle(uint8_t byte, int64_t at);
  void manageFlowControl();
  void sendOutput(int64_t now);
  int pollTimeoutMs(int64_t now) const;
  int backlog() const;
  int64_t nowUs() const;

  LineDevice& m_device;
  int m_master = -1;
  int m_slave = -1;
  std::string m_slavePath;
  int64_t m_startUs = 0;
  double m_byteUs = 0;
  int m_xoffThreshold = 64;

  std::deque<uint8_t> m_input;  // read from the line, not yet handled
  bool m_inputIdle = true;      // nothing has been waiting since the last read
  double m_deviceReadyUs = 0;   // when the device can take its next byte
  std::deque<Reply> m_replies;  // produced, waiting for their moment
  double m_lineFreeUs = 0;      // when the device's transmitter is free again
  std::string m_control;        // XON/XOFF to send ahead of everything
  bool m_xoffSent = false;
  bool m_peerStopped = false;
  bool m_outputBlocked = false;  // the pty refused bytes; wait for POLLOUT
};
