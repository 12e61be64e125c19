#pragma once

#include <cstdint>
#include <string>

// How characters are framed on the line. The hand control's bootloader speaks 19 200 baud, no
// parity, 8 data bits, 1 stop bit, which is what a default LineSettings holds.
struct LineSettings {
  int baud = 19200;
  char parity = 'N';  // 'N'one, 'E'ven, 'O'dd, 'M'ark or 'S'pace
  int dataBits = 8;   // 5 to 8
  int stopBits = 1;   // 1 or 2
  bool operator==(const LineSettings&) const = default;
};

// Why a port did not open, so the message can name what the user can fix.
enum class SerialOpenError { None, NotFound, PermissionDenied, Busy, Other };

// The serial line to the hand control, as the link needs it. Production is a terminal device of
// our own (platform/termiosport.h); tests use the in-process simulated hand control.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Line configuration; takes effect at the next open().
  // `name` is a COM name ("COM3", mapped to a device) or a device path.
  virtual void setPortName(const std::string& name) = 0;
  virtual void setSettings(const LineSettings& settings) = 0;
  virtual void setSoftwareFlowControl(bool on) = 0;
  virtual void setBufferSizes(int inputBytes, int outputBytes) = 0;

  // True when the port is open afterwards; otherwise lastOpenError() says why.
  virtual bool open() = 0;
  virtual SerialOpenError lastOpenError() const = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Received bytes waiting to be read.
  virtual int bytesWaiting() = 0;
  // Reads up to `maxBytes` waiting bytes; returns how many were read (0 when none wait).
  virtual int read(uint8_t* data, int maxBytes) = 0;
  // Queues all `size` bytes for sending, in order; false when the port refused them.
  virtual bool write(const uint8_t* data, int size) = 0;
  // Bytes written but not yet handed to the line (our queue and the driver's).
  virtual int bytesToWrite() = 0;
  // Waits up to `ms` milliseconds for received bytes; true when some wait. May return early,
  // and returns at once when the line is lost.
  virtual bool waitReadable(int ms) = 0;
  // A hint for the next waitReadable() only: `bytes` more are awaited, so it may sleep until
  // that many are in rather than wake for each one (a reply crossing the line at its pace). The
  // wait still ends at its time, with whatever came readable.
  virtual void expectBytes(int bytes) { (void)bytes; }
  // Sleeps `ms` milliseconds without looking at the port, the user's events still handled: what
  // arrives meanwhile waits in the driver. For the part of a reply that cannot have crossed the
  // line sooner, so that its bytes do not wake the program one by one.
  virtual void rest(int ms) = 0;
  // Waits up to `ms` milliseconds for queued output to move on toward the line (hands it to the
  // driver as room appears); returns at once when nothing is queued or the line is lost.
  virtual void waitWritable(int ms) = 0;
  // True once the device has gone away while open (hang-up, I/O error, adapter unplugged):
  // nothing will come from it or reach it again until it is opened anew.
  virtual bool linkLost() const = 0;
  // Why the line was lost, in a few words ("end of file", "Input/output error"); empty while it
  // is not, or where the port cannot tell.
  virtual std::string lostCause() const { return {}; }
  // The device the last setPortName() chose ("/dev/ttyUSB0"), as far as the port knows it.
  virtual std::string devicePath() const = 0;
};
