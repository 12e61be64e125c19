#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/hcsim/commandset.h"
#include "tools/hcsim/linedevice.h"

// One command the bootloader received, as the simulator's log keeps it.
struct CommandRecord {
  int64_t timeUs = 0;     // when the command's last character arrived
  std::string text;       // the 11 characters as received
  int page = 0;           // page register when the command arrived (for runs: the page written)
  int offset = -1;        // program runs: offset in the page
  int count = -1;         // program runs: number of blocks announced (00 counts as 256)
  int blocks = 0;         // program runs: complete blocks received so far
  bool answered = false;  // a reply (or the run's "#") was sent
  bool known = true;      // the device recognised the command

  int64_t timeMs() const { return timeUs / 1000; }
  bool isRun() const { return count >= 0; }
};

// The hand control's bootloader: 16 flash pages of 64 KB behind a page register, the
// 11-character "@@" commands with "#"-terminated hexadecimal replies, program runs of raw
// 256-byte blocks, and the faults a real line and device show. It knows nothing of time or
// transport: the caller feeds it received bytes and delivers its actions.
//
// Flash behaves like flash: erase sets every byte to 0xFF, and programming can only clear bits
// (a byte written over a non-erased byte keeps the AND of both), so a write without erase shows.
class Bootloader : public LineDevice {
 public:
  static constexpr int kPages = 16;
  static constexpr int kPageSize = 0x10000;
  static constexpr int kImageSize = kPages * kPageSize;
  static constexpr int kBlockSize = 256;
  static constexpr int kStatusLength = deviceCommand("status")->replyLength;

  Bootloader();

  // Takes one byte from the line, received at `nowUs`.
  BootloaderAction receive(uint8_t byte, int64_t nowUs) override;

  // Flash, by page and offset, and by image address (page = (address div 0x10000) XOR 1).
  uint8_t flash(int page, int offset) const { return m_flash[page][offset & 0xFFFF]; }
  void setFlash(int page, int offset, uint8_t value) { m_flash[page][offset & 0xFFFF] = value; }
  uint8_t flashAt(uint32_t address) const;
  void setFlashAt(uint32_t address, uint8_t value);
  // Loads a whole 1 MB image in image-address order (a firmware file); false when the size is wrong.
  bool loadImage(const std::vector<uint8_t>& image);
  // The whole flash in image-address order, comparable with a firmware file.
  std::vector<uint8_t> image() const;
  // The CSUM the status reports: the word at image address 0xFFFE (low) / 0xFFFF (high).
  uint16_t csum() const;
  int pageRegister() const { return m_page; }
  // True while a program run's raw data is due: every byte is data then, 0x11 and 0x13 too.
  bool expectsData() const override { return m_runRemaining > 0; }

  // The log of every command received, in order.
  const std::vector<CommandRecord>& log() const { return m_log; }
  // Called once per command when it is complete (for runs: after the last data byte).
  void onCommandDone(std::function<void(const CommandRecord&)> callback) { m_onDone = std::move(callback); }
  // Hands the last record to onCommandDone if it is a run still waiting for data (at exit).
  void finishPendingRecord();

  // Device behaviour.
  void setEraseMs(int ms) { m_eraseUs = int64_t(ms) * 1000; }
  void setBlockProgramUs(int64_t us) { m_blockProgramUs = us; }

  // Faults. Each stays in effect until changed.
  void silence(bool on = true) { m_silent = on; }  // hears commands, does and answers nothing
  // From now on, the n-th, 2n-th ... command gets no reply (0: off).
  void dropReplyEvery(int n) {
    m_dropEvery = n;
    m_commandsSinceDrop = 0;
  }
  void statusLength(int length) { m_statusLength = length; }      // 94 or 96 for a malformed status
  void omitTerminator(bool on = true) { m_omitTerminator = on; }  // replies without "#"
  void lowerCaseHex(bool on = true) { m_lowerCase = on; }
  void leaveRunsUnacknowledged(int runs = -1) { m_unacknowledgedRuns = runs; }  // next n runs; -1: all
  void corruptBlock(uint32_t address) { m_corrupt.insert(address & ~0xFFu); }   // reads/sums differ
  void flipOnWrite(uint32_t address) { m_flipOnWrite.insert(address); }  // this byte is stored inverted
  void strayBytesBeforeReplies(std::string bytes) { m_strayBefore = std::move(bytes); }
  // The cable is pulled when the (n+1)-th command from now arrives: that command and everything
  // after it are lost, and the line reports a hang-up (-1: never).
  void hangUpAfterCommands(int n) {
    m_hangUpAfter = n;
    m_commandsReceived = 0;
  }
  // The cable is pulled now, whatever the device is doing (in the middle of a run, say).
  void pullCable() { m_hungUp = true; }
  bool hungUp() const override { return m_hungUp; }
  void plugBackIn() {
    m_hungUp = false;
    m_hangUpAfter = -1;
  }
  void clearFaults();

 private:
  BootloaderAction execute(const std::string& command);
  BootloaderAction takeRunByte(uint8_t byte);
  BootloaderAction answer(std::string text);
  std::string blockText(int offset, int blocks) const;
  std::string blockSum(int offset, int blocks) const;
  std::string status() const;
  uint8_t storedByte(int offset) const;
  void recordDone();

  std::array<std::vector<uint8_t>, kPages> m_flash;
  int m_page = 0;
  std::string m_command;
  // Program run in progress: bytes still expected, and where the next one goes.
  int m_runRemaining = 0;
  int m_runOffset = 0;
  int m_runReceived = 0;
  int64_t m_nowUs = 0;
  std::vector<CommandRecord> m_log;
  bool m_recordPending = false;
  std::function<void(const CommandRecord&)> m_onDone;

  int64_t m_eraseUs = 3'000'000;
  int64_t m_blockProgramUs = 0;
  bool m_silent = false;
  int m_dropEvery = 0;
  int m_commandsSinceDrop = 0;
  int m_statusLength = kStatusLength;
  bool m_omitTerminator = false;
  bool m_lowerCase = false;
  int m_unacknowledgedRuns = 0;
  std::set<uint32_t> m_corrupt;
  std::set<uint32_t> m_flipOnWrite;
  std::string m_strayBefore;
  int m_hangUpAfter = -1;
  int m_commandsReceived = 0;
  bool m_hungUp = false;
};

// Image address of (page, offset), the inverse of the page mapping.
inline uint32_t imageAddress(int page, int offset) {
  return uint32_t((page ^ 1) << 16) | uint32_t(offset & 0xFFFF);
}
