#pragma once

#include "platform/serialport.h"

// A port that hands every call on to another one, unchanged. A port that changes or watches a few
// calls (a recorder, a test's fault) derives from it and overrides only those. `target` must
// outlive it.
class ForwardingPort : public SerialPort {
 public:
  explicit ForwardingPort(SerialPort& target) : m_target(target) {}

  void setPortName(const std::string& name) override { m_target.setPortName(name); }
  void setSettings(const LineSettings& settings) override { m_target.setSettings(settings); }
  void setSoftwareFlowControl(bool on) override { m_target.setSoftwareFlowControl(on); }
  void setBufferSizes(int inputBytes, int outputBytes) override {
    m_target.setBufferSizes(inputBytes, outputBytes);
  }
  bool open() override { return m_target.open(); }
  SerialOpenError lastOpenError() const override { return m_target.lastOpenError(); }
  void close() override { m_target.close(); }
  bool isOpen() const override { return m_target.isOpen(); }
  int bytesWaiting() override { return m_target.bytesWaiting(); }
  int read(uint8_t* data, int maxBytes) override { return m_target.read(data, maxBytes); }
  bool write(const uint8_t* data, int size) override { return m_target.write(data, size); }
  int bytesToWrite() override { return m_target.bytesToWrite(); }
  bool waitReadable(int ms) override { return m_target.waitReadable(ms); }
  void expectBytes(int bytes) override { m_target.expectBytes(bytes); }
  void rest(int ms) override { m_target.rest(ms); }
  void waitWritable(int ms) override { m_target.waitWritable(ms); }
  bool linkLost() const override { return m_target.linkLost(); }
  std::string lostCause() const override { return m_target.lostCause(); }
  std::string devicePath() const override { return m_target.devicePath(); }

 protected:
  SerialPort& target() { return m_target; }
  const SerialPort& target() const { return m_target; }

 private:
  SerialPort& m_target;
};
