#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "platform/forwardingport.h"
#include "platform/linerecording.h"

// A port that writes down what passes through it (platform/linerecording.h), so that a session
// that failed on a user's line can be played again (hcsim --replay). Until start() it only
// forwards.
class RecordingPort : public ForwardingPort {
 public:
  // Microseconds on a clock that never goes backwards.
  using Clock = std::function<int64_t()>;

  explicit RecordingPort(SerialPort& target, Clock clock = {});

  // Starts a new recording in `path` (replacing what it held). False when it cannot be written;
  // the port then goes on forwarding only.
  [[nodiscard]] bool start(const std::string& path);
  bool recording() const { return m_file.is_open(); }

  bool open() override;
  void close() override;
  int bytesWaiting() override;
  int read(uint8_t* data, int maxBytes) override;
  bool write(const uint8_t* data, int size) override;
  bool waitReadable(int ms) override;
  void rest(int ms) override;
  void waitWritable(int ms) override;

 private:
  void note(LineEvent::Kind kind, std::string text);
  // Notes the loss of the line once, when the port has seen it.
  void noteLoss();

  Clock m_clock;
  std::ofstream m_file;
  int64_t m_startUs = 0;
  bool m_lossNoted = false;
};
