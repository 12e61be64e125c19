#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/wireclock.h"
#include "platform/host.h"
#include "platform/prompter.h"
#include "platform/serialport.h"

class FirmwareImage;

// The one serial link to the hand control's bootloader: opens the port, sends the fixed
// 11-character commands, collects their "#"-terminated replies with time-outs and repeated
// attempts, and writes raw 256-byte blocks. Every wait sleeps until the port has news (through
// most of a long reply on a line that carries it at its pace, without looking at the port at
// all) and handles the user's events meanwhile, so the window stays alive and a Cancel click
// gets through.
//
// A reply time-out that follows a write starts only once the written bytes can have reached the
// hand control: when the port reports its output drained and the bytes' time on the line at
// 19 200 baud has passed. Drivers accept writes long before the line has carried them, and a
// slow line must never look like a silent hand control.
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

  // The link talks through `port`, waits through `host` and reports through `prompter`; all three
  // must outlive it.
  HandControlLink(SerialPort& port, Host& host, Prompter& prompter);

  void setInstructionsWindow(InstructionsWindow window) { m_instructions = std::move(window); }
  void showProgrammingModeInstructions();
  Prompter& prompter() { return m_prompter; }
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
  // Each failed attempt is followed by a 100 ms pause and the whole command is sent again.
  // True on success; `reply` holds the reply text, or what the last attempt gathered.
  bool SendCommand(const std::string& command, int replyLength, int timeoutMs, int attempts,
                   std::string& reply);
  // Collects characters up to the first "#" (left out of `reply`). False when no "#" came within
  // `timeoutMs`; what came is then discarded from the port after a 100 ms pause.
  bool ReadResponse(int timeoutMs, std::string& reply);

  // Writes the image block (bank, block) as 256 raw bytes in one write; reads nothing.
  bool SendBlockData(const FirmwareImage& image, int bank, int block);
  // Writes `size` raw bytes in one write and returns once the line can have carried all of them
  // but what the port still reports queued, and no more than about 512 bytes are queued (unless
  // the hand control has held the line for 5 s); reads nothing.
  bool writeBytes(const uint8_t* data, int size);

  // True when the bootloader acknowledged a select of page 00 within 1000 ms.
  bool PingHC();
  // True when the hand control reported its flash erased within 20 000 ms.
  bool EraseFlash();
  // Selects a 64 KB flash page (5000 ms, 3 attempts).
  bool selectPage(int page);
  // Announces a program run of `blockCount` (1-256) blocks at the page offset of image address
  // `address`; sends only. The blocks follow with SendBlockData, then ReadResponse awaits "#".
  bool sendProgramRun(uint32_t address, int blockCount);
  // Reads the 256 bytes of the block at image address `address`, after a page select when
  // `selectPage` is true. False when an exchange failed or the reply is not hex.
  bool ReadBlockData(uint32_t address, Block& data, bool selectPage);
  // Reads the hand control's byte sum of that block into `sum`.
  bool ReadBlockSum(uint32_t address, int& sum, bool selectPage);

  // Where an image address lies on the hand control: the page (the 64 KB unit with its lowest
  // bit flipped) and the offset in it.
  static int pageOf(uint32_t address) { return static_cast<int>((address >> 16) ^ 1); }
  static uint32_t offsetOf(uint32_t address) { return address & 0xFFFF; }
  static std::string pageSelectCommand(int page);

 private:
  // Empties the receive side, running events between reads.
  void discardInput();
  // Writes `size` bytes and waits as drainOutput() does.
  bool sendBytes(const uint8_t* data, int size, bool untilCarried);
  // Waits until little of what was written is queued in the port and, when `untilCarried`, the
  // line can have carried all of it but what the port reports queued, so that what the caller
  // counts as sent has left.
  void drainOutput(bool untilCarried);
  // Output still queued in the port (ours and the driver's); asks the port and tells the wire
  // clock.
  int outputQueued();
  // The moment from which a reply time-out counts, for a wait that began at `waitStart`.
  int64_t timeoutStart(int64_t waitStart);
  // How long a reply wait may sleep before looking whether queued output still moves.
  int64_t outputWatchMs() const;
  // Appends what has arrived to `reply`, up to a "#"; true when the "#" came.
  bool takeReply(std::string& reply);
  // How long a reply wait may sleep with `received` bytes of the awaited reply in: while a short
  // reply or much of a long one is still to come, until the rest should have crossed the line
  // (the port is told, so it need not wake for each byte), then a grace for a reply that ended
  // early.
  int64_t restWatchMs(size_t received);
  // Notes when the first `received` bytes of the awaited reply were taken.
  void noteReplyBegan(size_t received);
  // On a line that carries bytes at its rate, sleeps through most of the rest of a long reply
  // without looking at the port (at most `left` ms, the time-out); once a reply. True when it did.
  bool restThroughReply(size_t received, int64_t left);
  // Learns from a reply of `replyBytes` (its "#" included) whether the line carries bytes at its
  // rate: its bytes after the first came no faster than half that rate.
  void learnLinePace(size_t replyBytes);

  SerialPort& m_port;
  Host& m_host;
  Prompter& m_prompter;
  InstructionsWindow m_instructions;
  std::string m_comName;        // what the last openPort() opened
  bool m_reopenWanted = false;  // the line was lost and has not been opened again since
  // What the line can have carried of what was written.
  WireClock m_wire{kBaudRate};
  // The last time our output queue was seen to change, and the size it had then.
  int64_t m_outputMovedAt = 0;
  int m_outputSeen = 0;
  // No more than this is queued: the port's last answer plus what was written since, for the
  // queue only shrinks on its own. Spares asking the port when the answer cannot matter.
  int m_queuedAtMost = 0;
  // The length of the reply awaited, its "#" included; 0 while none is known.
  int m_expectedReply = 0;
  // When the awaited reply's first bytes were taken (-1: none yet), how many, and whether the
  // wait has rested through it.
  int64_t m_replyBeganAt = -1;
  size_t m_replyBeganWith = 0;
  bool m_replyRested = false;
  // The line carries bytes at its rate, as a serial line does; a pseudo-terminal may hand a
  // whole reply over at once, and a rest would only delay it there. Learned from long replies.
  bool m_linePaced = false;
};
