#pragma once

#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <memory>
#include <string>
#include <vector>

#include "platform/lowlatency.h"
#include "platform/serialport.h"

class EventWait;

// The real serial line on QSerialPort. COM names go through the port map. Reads and writes need
// no running event loop; the waits run one, so the program sleeps until the line has news and the
// window stays live meanwhile.
class QtSerialPort : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;

  void setPortName(const std::string& name) override;
  void setSettings(const LineSettings& settings) override;
  void setSoftwareFlowControl(bool on) override;
  void setBufferSizes(int inputBytes, int outputBytes) override;

  bool open() override;
  SerialOpenError lastOpenError() const override { return m_openError; }
  void close() override;
  bool isOpen() const override;

  int bytesWaiting() override;
  int read(uint8_t* data, int maxBytes) override;
  bool write(const uint8_t* data, int size) override;
  int bytesToWrite() override;
  bool waitReadable(int ms) override;
  void expectBytes(int bytes) override;
  void rest(int ms) override;
  void waitWritable(int ms) override;
  bool linkLost() const override { return m_lost; }

  std::string devicePath() const override { return m_devicePath; }

 private:
  // Bytes the driver has received and not yet handed over; 0 when the line is lost.
  int inDriver();
  // Marks the line lost when Qt saw the device fail; true when it is lost.
  bool noteLostLine();
  // Marks the line lost when the device reports a hang-up or an error; true when it is lost.
  bool lookAtLine();
  // Makes the port readable once `bytes` have been received (the terminal's VMIN), or at the
  // first byte when `bytes` is 0 or 1; asks the terminal only when that changes.
  void setReadableAfter(int bytes);
  // Qt's own notifier on the port's input, or null when this Qt keeps none we can find.
  QSocketNotifier* qtReader();
  // Ends `wait` early when the device fails or the port is closed meanwhile.
  void wakeOnTrouble(EventWait& wait);

  QSerialPort m_port;
  // The driver's low-latency mode, asked for while open and put back on close.
  LowLatency m_lowLatency;
  // The reply wait, made once: connecting its signals for every reply cost more than the wait
  // itself on a fast line.
  std::unique_ptr<EventWait> m_replyWait;
  // Qt's notifier while a rest has put it to sleep (gone with the port if it closes meanwhile).
  QPointer<QSocketNotifier> m_restingReader;
  std::string m_devicePath;
  int m_baud = 19200;
  QSerialPort::Parity m_parity = QSerialPort::NoParity;
  QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
  QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
  bool m_softwareFlow = false;
  int m_inputBufferSize = 4096;
  SerialOpenError m_openError = SerialOpenError::None;
  bool m_lost = false;
  int m_expected = 0;        // bytes the next wait may sleep for (0: wake at the first)
  int m_restingMinimum = 1;  // the terminal's VMIN between replies: as opened, and at least 1
  int m_readableAfter = 0;   // the terminal's VMIN as last set
};

// A port of the port list that exists on this machine.
struct SerialPortEntry {
  std::string name;         // "COM5"
  std::string device;       // "/dev/ttyUSB0" (a ports/COMn link shows the device it points at)
  std::string description;  // "FT232R USB UART", empty when the system names none
  std::string text;         // "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)"
};

// True when the device that `name` maps to exists, is a terminal and, for a built-in port
// (/dev/ttyS*), is backed by real hardware. `folder` is where "ports/COMn" links are looked for.
bool CommPortExists(const std::string& name, const std::string& folder);
bool CommPortExists(const std::string& name);

// COM1 to COM16, those that exist, then every other serial device present under its own name
// from COM17 on (as the folder's ports.txt remembers it, or the next free one), in order.
// Writes nothing.
std::vector<SerialPortEntry> listSerialPorts(const std::string& folder);
std::vector<SerialPortEntry> listSerialPorts();

// The device of `name` as the port list showed it: devicePathFor, or for a name from COM17 on
// that the list gave but "ports.txt" does not hold yet, the listed device, which is then
// remembered there. Empty when the name names no device.
std::string resolveComName(const std::string& name, const std::string& folder);
