#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linewait.h"
#include "platform/lowlatency.h"
#include "platform/serialport.h"

// The real serial line, on a terminal device this port alone owns: opened exclusively (TIOCEXCL,
// and a lock on the device that binds root too), raw at the chosen line settings with XON/XOFF
// when asked, its old terminal settings and low-latency flag put back on close. Reads and writes
// never block; the waits go through `wait`, so the caller chooses how the program stays live.
// A hang-up, an I/O error, a vanished device or an end of file marks the line lost, with its cause.
class TermiosPort : public SerialPort {
 public:
  // The device of a COM name or a path, as the port list gave it; "" when there is none.
  using NameResolver = std::function<std::string(const std::string& name)>;

  // `wait` must outlive the port. Without `resolver`, COM names go through the port map of the
  // program's folder.
  explicit TermiosPort(LineWait& wait, NameResolver resolver = {});
  ~TermiosPort() override;
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  void setPortName(const std::string& name) override;
  void setSettings(const LineSettings& settings) override { m_settings = settings; }
  void setSoftwareFlowControl(bool on) override { m_softwareFlow = on; }
  // The driver's buffers hold what waits; our output queue grows as needed.
  void setBufferSizes(int, int) override {}

  bool open() override;
  SerialOpenError lastOpenError() const override { return m_openError; }
  void close() override;
  bool isOpen() const override { return m_fd >= 0; }

  int bytesWaiting() override;
  int read(uint8_t* data, int maxBytes) override;
  bool write(const uint8_t* data, int size) override;
  int bytesToWrite() override;
  bool waitReadable(int ms) override;
  void expectBytes(int bytes) override;
  void rest(int ms) override;
  void waitWritable(int ms) override;
  bool linkLost() const override { return m_lost; }
  std::string lostCause() const override { return m_lostCause; }
  std::string devicePath() const override { return m_devicePath; }

 private:
  // Opens the device and claims it; -1 with m_openError set when it cannot be had.
  int claimDevice();
  // Puts the line into raw mode at the chosen settings; false when the device refuses.
  bool configureLine();
  // Hands queued output to the driver as far as it takes it.
  void flushOutput();
  // Bytes the driver has received; 0 (and the line looked at) when none or it fails.
  int inDriver();
  // Marks the line lost when the device reports a hang-up or an error.
  void lookAtLine();
  // Marks the line lost for `cause`.
  void loseLine(const std::string& cause);
  // Makes the line readable once `bytes` have been received (the terminal's VMIN), or at the
  // first byte for 0 or 1; asks the terminal only when that changes.
  void setReadableAfter(int bytes);

  LineWait& m_wait;
  NameResolver m_resolver;
  LowLatency m_lowLatency;
  int m_fd = -1;
  termios m_oldSettings{};
  std::string m_devicePath;
  LineSettings m_settings;
  bool m_softwareFlow = false;
  SerialOpenError m_openError = SerialOpenError::None;
  bool m_lost = false;
  std::string m_lostCause;
  std::vector<uint8_t> m_output;  // written, not yet taken by the driver
  int m_expected = 0;             // bytes the next wait may sleep for (0: wake at the first)
  int m_readableAfter = 1;        // the terminal's VMIN as last set
};
