#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/linkoutcome.h"
#include "engine/replywait.h"
#include "platform/host.h"
#include "platform/serialport.h"

class FirmwareImage;
struct BootloaderCommand;

// The one serial link to the hand control's bootloader: opens the port, sends the fixed
// 11-character commands of the protocol table (engine/protocol.h), collects their "#"-terminated
// replies with time-outs and repeated attempts, and writes raw 256-byte blocks. How long it waits
// and how it paces its output is the ReplyWait's business. Every exchange says how it ended
// (LinkOutcome), so that a caller can tell a silent hand control from a pulled cable.
class HandControlLink {
 public:
  static constexpr int kBlockSize = 256;
  static constexpr int kBaudRate = 19200;
  using Block = std::array<uint8_t, kBlockSize>;
  // What the user is told when the line went away in the middle of an operation.
  static constexpr const char* kLinkLostMessage =
      "The connection to the hand control was lost.\r\n\r\n"
      "Check the cable and the USB adapter, then try again.";
  // Shows the programming-mode instructions modally and returns once the user closed them.
  using InstructionsWindow = std::function<void()>;

  // The link talks through `port` and waits through `host`; both must outlive it. It asks the user
  // nothing: the operations that decide on a failure say it.
  HandControlLink(SerialPort& port, Host& host);

  void setInstructionsWindow(InstructionsWindow window) { m_instructions = std::move(window); }
  void showProgrammingModeInstructions();
  Host& host() { return m_host; }

  // Closes the port if open, applies the line settings (19200,N,8,1, XON/XOFF, 4096-byte
  // buffers) and opens `comName`. True when the port is open; otherwise lastOpenError() says why.
  bool openPort(const std::string& comName);
  SerialOpenError lastOpenError() const { return m_port.lastOpenError(); }
  void closePort();
  bool isOpen() const { return m_port.isOpen(); }
  // True once the hand control's line went away while open (cable pulled, adapter unplugged):
  // every exchange then fails at once, without waiting out its time-out.
  bool linkLost() const { return m_port.linkLost(); }
  // The device the port maps the last opened name to.
  std::string devicePath() const { return m_port.devicePath(); }
  // After a lost line, opens the port named at the last openPort() again, so that a replugged
  // adapter works without a trip back to the port page. True when the port is usable.
  bool reopenIfLost();

  // Empties the receive side, writes `command` and, unless `replyLength` is -1 (send only),
  // waits up to `timeoutMs` for a "#"-terminated reply of exactly `replyLength` characters.
  // Each failed attempt is followed by a 100 ms pause and the whole command is sent again; a lost
  // line is not tried again. Answered on success; otherwise why the last attempt failed.
  // `reply` holds the reply text, or what the last attempt gathered.
  [[nodiscard]] LinkOutcome SendCommand(const std::string& command, int replyLength, int timeoutMs,
                                        int attempts, std::string& reply);
  // Collects characters up to the first "#" (left out of `reply`). NoReply when no "#" came within
  // `timeoutMs`; what came is then discarded from the port after a 100 ms pause.
  [[nodiscard]] LinkOutcome ReadResponse(int timeoutMs, std::string& reply);

  // Writes the image block (bank, block) as 256 raw bytes in one write; reads nothing.
  [[nodiscard]] LinkOutcome SendBlockData(const FirmwareImage& image, int bank, int block);
  // Writes `size` raw bytes in one write and returns once the line can have carried all of them
  // but what the port still reports queued, and no more than about 512 bytes are queued (unless
  // the hand control has held the line for 5 s); reads nothing. Answered once handed over.
  [[nodiscard]] LinkOutcome writeBytes(const uint8_t* data, int size);

  // Answered when the bootloader acknowledged a select of page 00 within 1000 ms.
  [[nodiscard]] LinkOutcome PingHC();
  // Answered when the hand control reported its flash erased within 20 000 ms.
  [[nodiscard]] LinkOutcome EraseFlash();
  // Selects a 64 KB flash page (5000 ms, 3 attempts).
  [[nodiscard]] LinkOutcome selectPage(int page);
  // Asks for the 95-character status (2000 ms, 1 attempt) into `status`.
  [[nodiscard]] LinkOutcome queryStatus(std::string& status);
  // Announces a program run of `blockCount` (1-256) blocks at the page offset of image address
  // `address`; sends only. The blocks follow with SendBlockData, then
  // awaitRunAcknowledgement() awaits the "#".
  [[nodiscard]] LinkOutcome sendProgramRun(uint32_t address, int blockCount);
  // Awaits the "#" with which the hand control acknowledges a whole run (5000 ms), whatever
  // characters precede it.
  [[nodiscard]] LinkOutcome awaitRunAcknowledgement();
  // Reads the 256 bytes of the block at image address `address`, after a page select when
  // `selectPage` is true. WrongReply when the reply is not hex; `data` is then left as it was.
  [[nodiscard]] LinkOutcome ReadBlockData(uint32_t address, Block& data, bool selectPage);
  // Reads the hand control's byte sum of that block into `sum`.
  [[nodiscard]] LinkOutcome ReadBlockSum(uint32_t address, int& sum, bool selectPage);

  // Where an image address lies on the hand control: the page (the 64 KB unit with its lowest
  // bit flipped) and the offset in it.
  static int pageOf(uint32_t address) { return static_cast<int>((address >> 16) ^ 1); }
  static uint32_t offsetOf(uint32_t address) { return address & 0xFFFF; }

 private:
  // Sends `command` of the protocol table with its `parameters` (the 8 characters after the
  // opcode), with the table's reply length, time-out and attempts.
  LinkOutcome exchange(const BootloaderCommand& command, const std::string& parameters, std::string& reply);
  // A block read or block sum (`command`) of the block at image address `address`, after a page
  // select when `selectPage` is true.
  LinkOutcome readBlock(const BootloaderCommand& command, uint32_t address, bool selectPage,
                        std::string& reply);
  // Empties the receive side, running events between reads.
  void discardInput();
  // Writes `size` bytes and waits as ReplyWait::wrote() does.
  LinkOutcome sendBytes(const uint8_t* data, int size, bool untilCarried);
  // Why nothing can go out or come in now: the line lost, or the port closed (NoReply when
  // neither, for a port that refused a write all the same).
  LinkOutcome lineFailure() const;
  // Appends what has arrived to `reply`, up to a "#"; true when the "#" came.
  bool takeReply(std::string& reply);

  SerialPort& m_port;
  Host& m_host;
  InstructionsWindow m_instructions;
  std::string m_comName;        // what the last openPort() opened
  bool m_reopenWanted = false;  // the line was lost and has not been opened again since
  ReplyWait m_wait;
};
