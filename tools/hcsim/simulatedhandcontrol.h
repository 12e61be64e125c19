#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/host.h"
#include "platform/serialport.h"
#include "tools/hcsim/bootloader.h"

// A hand control in its bootloader at the far end of an in-process serial line, on the Host's
// clock (a virtual clock in tests, so a 20 s erase costs no real time). It is both the port the
// link talks to and the device, so tests inject faults and inspect flash on the same object:
//   SimulatedHandControl sim(host);  sim.dropReplyEvery(3);  ...  sim.flashAt(0xFFFE)
//
// The line: written bytes reach the device at once, or one line time apart when writes are
// paced (10 bits a byte at the configured baud rate). The device answers when it has handled a
// command (after the erase time for an erase); a reply byte becomes readable at that moment,
// or one line time after the previous one when replies are paced.
//
// Flow control as the device does it: while more than a few bytes wait in its input (it is
// erasing or programming a block), it sends XOFF and the port holds back what was written
// (bytesToWrite() stays above 0) until the device has drained its input and sent XON. With
// software flow control switched off on the port, XOFF and XON arrive as received bytes
// instead, and bytes beyond the device's input buffer are lost.
class SimulatedHandControl : public SerialPort, public Bootloader {
 public:
  explicit SimulatedHandControl(Host& host) : m_host(host) {}

  void setPortName(const std::string& name) override { m_portName = name; }
  void setSettings(const LineSettings& settings) override { m_settings = settings; }
  void setSoftwareFlowControl(bool on) override { m_flowControl = on; }
  void setBufferSizes(int inputBytes, int outputBytes) override;
  bool open() override;
  SerialOpenError lastOpenError() const override { return m_lastOpenError; }
  void close() override;
  bool isOpen() const override { return m_open; }
  int bytesWaiting() override;
  int read(uint8_t* data, int maxBytes) override;
  bool write(const uint8_t* data, int size) override;
  int bytesToWrite() override;
  // Advances the Host's clock (through sleep) to the next received byte, or by `ms`. After
  // expectBytes(n), as a terminal with VMIN n: to the n-th byte.
  bool waitReadable(int ms) override;
  void expectBytes(int bytes) override { m_expected = std::max(bytes, 1); }
  // Advances the Host's clock by `ms`, the line and the device with it, whatever arrives.
  void rest(int ms) override;
  // The device hung up while the port was open (see Bootloader::hangUpAfterCommands).
  bool linkLost() const override { return m_open && hungUp(); }
  // Advances the Host's clock by `ms`, the line and the device with it.
  void waitWritable(int ms) override;
  std::string devicePath() const override { return m_portName; }

  // Line behaviour.
  void paceWrites(bool on = true) { m_paceWrites = on; }
  void paceReplies(bool on = true) { m_paceReplies = on; }
  void failOpen(SerialOpenError error) { m_openFailure = error; }  // None: opens again
  void injectBytes(const std::string& bytes);                      // line noise, readable from now on
  void setXoffThreshold(int bytes) { m_xoffThreshold = bytes; }
  // A fault: once sent, XOFF stays in force for at least `ms` (0: only while bytes wait).
  void holdXoff(int ms) { m_xoffHoldNs = int64_t(ms) * 1'000'000; }

  // What the port was told and what went over the line.
  const std::string& portName() const { return m_portName; }
  const LineSettings& settings() const { return m_settings; }
  bool softwareFlowControl() const { return m_flowControl; }
  int inputBufferSize() const { return m_inputBufferSize; }
  int outputBufferSize() const { return m_outputBufferSize; }
  int openCount() const { return m_openCount; }
  int waitCount() const { return m_waitCount; }       // calls of waitReadable() and waitWritable()
  int restCount() const { return m_restCount; }       // calls of rest()
  const std::string& sent() const { return m_sent; }  // every byte ever written, in order
  bool xoffActive();
  int xoffCount() const { return m_xoffCount; }
  int overruns() const { return m_overruns; }  // bytes the device lost without flow control

 private:
  struct TimedByte {
    uint8_t byte;
    int64_t ns;
  };
  static constexpr int64_t kNever = INT64_MAX;
  static constexpr int kDeviceInputCapacity = 256;

  int64_t nowNs() { return m_host.tickCount() * 1'000'000; }
  int64_t byteNs() const;
  int64_t nextLineArrival() const;
  int64_t nextDeviceStep() const;
  int64_t nextEvent() const;
  int64_t nextXonRelease() const;
  void releaseXoff(int64_t ns);
  void step();
  void advanceTo(int64_t ns);
  void deviceSends(const std::string& bytes, int64_t ns);
  void arriveOutOfTurn(uint8_t byte, int64_t ns);
  int readable(int64_t now) const;  // received bytes due by `now`
  int64_t dueNs(int count) const;   // when the `count`-th received byte is due; kNever: not sent yet

  Host& m_host;
  std::string m_portName;
  LineSettings m_settings;
  bool m_flowControl = false;
  int m_inputBufferSize = 0;
  int m_outputBufferSize = 0;
  bool m_open = false;
  int m_openCount = 0;
  int m_waitCount = 0;
  int m_restCount = 0;
  int m_expected = 1;  // bytes the next wait sleeps for
  SerialOpenError m_openFailure = SerialOpenError::None;
  SerialOpenError m_lastOpenError = SerialOpenError::None;

  bool m_paceWrites = false;
  bool m_paceReplies = false;
  int m_xoffThreshold = 32;

  std::deque<TimedByte> m_toLine;       // written, not yet across the line (ns: when written)
  std::deque<TimedByte> m_deviceInput;  // across the line, not yet handled (ns: arrival)
  std::deque<TimedByte> m_received;     // from the device (ns: when readable)
  int64_t m_lineFreeNs = 0;
  int64_t m_replyLineFreeNs = 0;
  int64_t m_deviceBusyUntilNs = 0;
  int64_t m_simulatedNs = 0;
  bool m_xoff = false;
  int64_t m_xoffSinceNs = 0;
  int64_t m_xoffHoldNs = 0;
  int m_xoffCount = 0;
  int m_overruns = 0;
  std::string m_sent;
};
