/*
 * Simulates the hand control's bootloader one byte at a time: receive() gathers the 11-character
 * "@@" commands, execute() logs each one and acts on its opcode, and a program run sends the bytes
 * after it to takeRunByte() until the announced blocks are in. Every reply goes through answer(),
 * which applies the reply faults and closes the command's log record. recordDone() passes each
 * record to the callback at most once, guarded by m_recordPending. Flash is kept as 16 page
 * vectors and is reached either by page register and offset or by image address, whose page is the
 * address's upper bits with the lowest bit flipped.
 */
#include "tools/hcsim/bootloader.h"

#include <cctype>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Value of the hexadecimal digits in `text` (either case), or -1 when one is not a digit.
int hexValue(const std::string& text) {
  int value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return -1;
    }
    // Empty text gives 0; callers pass at most four digits, so the value stays far below int
    // range.
    value = value * 16 + digit;
  }
  return value;
}

void appendHex(std::string& text, unsigned value, int width) {
  // Writes the most significant digit first and drops bits above width*4, so appendHex(text,
  // 0x1AB, 2) appends "AB".
  for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

// A block count of 00 means 256.
int blockCount(int field) { return field == 0 ? 256 : field; }

}  // namespace

Bootloader::Bootloader() {
  // Every page starts erased (0xFF), the same state an erase command leaves.
  for (auto& page : m_flash) page.assign(kPageSize, 0xFF);
}

uint8_t Bootloader::flashAt(uint32_t address) const {
  // Example: image address 0x0FFFE lands on page 1, offset 0xFFFE, and 0x10000 lands on page 0.
  return m_flash[((address >> 16) ^ 1) & 0xF][address & 0xFFFF];
}

void Bootloader::setFlashAt(uint32_t address, uint8_t value) {
  m_flash[((address >> 16) ^ 1) & 0xF][address & 0xFFFF] = value;
}

bool Bootloader::loadImage(const std::vector<uint8_t>& image) {
  if (image.size() != size_t(kImageSize)) return false;
  for (uint32_t address = 0; address < uint32_t(kImageSize); ++address) setFlashAt(address, image[address]);
  return true;
}

std::vector<uint8_t> Bootloader::image() const {
  std::vector<uint8_t> bytes(kImageSize);
  for (uint32_t address = 0; address < uint32_t(kImageSize); ++address) bytes[address] = flashAt(address);
  return bytes;
}

uint16_t Bootloader::csum() const { return uint16_t(flashAt(0xFFFF) << 8 | flashAt(0xFFFE)); }

void Bootloader::clearFaults() {
  m_silent = false;
  m_dropEvery = 0;
  m_commandsSinceDrop = 0;
  m_statusLength = kStatusLength;
  m_omitTerminator = false;
  m_lowerCase = false;
  m_unacknowledgedRuns = 0;
  m_corrupt.clear();
  m_flipOnWrite.clear();
  m_strayBefore.clear();
  m_hangUpAfter = -1;
}

BootloaderAction Bootloader::receive(uint8_t byte, int64_t nowUs) {
  m_nowUs = nowUs;
  // After a hang-up nothing is heard, not even the data of a run.
  if (m_hungUp) return {};
  // While a run is due every byte is data, '@' included, so run data never starts a command.
  if (m_runRemaining > 0) return takeRunByte(byte);
  // A command starts with "@@"; anything else between commands is line noise.
  if (m_command.size() < 2 && byte != '@') {
    m_command.clear();
    return {};
  }
  if (m_command.size() == 2 && byte == '@') return {};  // "@@@": the first "@" was noise
  m_command += char(byte);
  // Commands have a fixed length: "@@", the opcode, four offset digits and two count digits.
  if (m_command.size() < 11) return {};
  std::string command;
  // The swap empties m_command for the next command before execute() runs.
  command.swap(m_command);
  return execute(command);
}

BootloaderAction Bootloader::execute(const std::string& command) {
  ++m_commandsSinceDrop;
  CommandRecord record;
  record.timeUs = m_nowUs;
  record.text = command;
  record.page = m_page;
  // The record is logged before the hang-up check, so the command that pulls the cable also
  // appears in the log.
  m_log.push_back(record);
  m_recordPending = true;
  CommandRecord& logged = m_log.back();
  // With n = 2, the third command counted from the setting hangs up.
  if (m_hangUpAfter >= 0 && ++m_commandsReceived > m_hangUpAfter) {
    m_hungUp = true;
    recordDone();
    return {};
  }

  const char opcode = command[2];
  const int offset = hexValue(command.substr(3, 4));
  const int count = hexValue(command.substr(7, 2));
  // Runs are taken before the silence check, so a silent device still swallows the run's data and
  // stays in step with the line; takeRunByte() then skips the writes.
  if (opcode == '2' && offset >= 0 && count >= 0) {
    // The run's data follows whatever the device does with it; the "#" comes after the last block.
    logged.offset = offset;
    logged.count = blockCount(count);
    m_runOffset = offset;
    m_runReceived = 0;
    m_runRemaining = logged.count * kBlockSize;
    return {};
  }
  if (m_silent) {
    recordDone();
    return {};
  }
  switch (opcode) {
    case '1': {
      // Page select reads only the first two offset digits as the page: "@@10F..." selects page
      // 0x0F.
      const int page = hexValue(command.substr(3, 2));
      if (page < 0 || page >= kPages) break;
      m_page = page;
      return answer("");
    }
    case '3':
      return answer(status());
    case '5': {
      for (auto& page : m_flash) page.assign(kPageSize, 0xFF);
      BootloaderAction action = answer("");
      action.busyUs = m_eraseUs;
      return action;
    }
    case '6':
      if (offset < 0 || count < 0) break;
      return answer(blockText(offset, blockCount(count)));
    case '8':
      if (offset < 0 || count < 0) break;
      return answer(blockSum(offset, blockCount(count)));
  }
  // Unknown opcodes, bad hex digits and out-of-range pages all end here and get no reply.
  logged.known = false;
  recordDone();
  return {};
}

BootloaderAction Bootloader::takeRunByte(uint8_t byte) {
  CommandRecord& run = m_log.back();
  // Offsets wrap inside the page: a two-block run from 0xFF00 writes its second block at 0x0000 of
  // the same page.
  const int offset = (m_runOffset + m_runReceived) & 0xFFFF;
  if (!m_silent) {
    uint8_t stored = byte;
    if (m_flipOnWrite.count(imageAddress(m_page, offset))) stored = uint8_t(~byte);
    // AND rather than assignment, because programming only clears bits: 0xF0 written over 0x0F
    // leaves 0x00.
    m_flash[m_page][offset] &= stored;
  }
  ++m_runReceived;
  --m_runRemaining;
  BootloaderAction action;
  // Busy time is reported once per completed block, not per byte.
  if (m_runReceived % kBlockSize == 0) {
    ++run.blocks;
    action.busyUs = m_blockProgramUs;
  }
  if (m_runRemaining > 0) return action;
  // -1 is never counted down, so it leaves every run unanswered; a positive count is used up one
  // run at a time.
  if (m_silent || m_unacknowledgedRuns != 0) {
    if (m_unacknowledgedRuns > 0) --m_unacknowledgedRuns;
    recordDone();
    return action;
  }
  action.reply = answer("").reply;
  return action;
}

BootloaderAction Bootloader::answer(std::string text) {
  CommandRecord& logged = m_log.back();
  BootloaderAction action;
  // m_commandsSinceDrop is counted in execute(), so a run's "#" is judged by the run header's
  // number: with dropEvery 2, the second command goes unanswered whether or not it is a run.
  if (m_dropEvery > 0 && m_commandsSinceDrop % m_dropEvery == 0) {
    recordDone();
    return action;
  }
  if (m_lowerCase) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  // The stray bytes go in front unchanged, since the lower-case fault touches only the reply text.
  action.reply = m_strayBefore + text;
  if (!m_omitTerminator) action.reply += '#';
  logged.answered = true;
  recordDone();
  return action;
}

uint8_t Bootloader::storedByte(int offset) const {
  offset &= 0xFFFF;
  uint8_t value = m_flash[m_page][offset];
  // A corrupted block reports its first byte with the lowest bit turned over.
  if ((offset & 0xFF) == 0 && m_corrupt.count(imageAddress(m_page, offset))) value ^= 0x01;
  return value;
}

std::string Bootloader::blockText(int offset, int blocks) const {
  std::string text;
  text.reserve(size_t(blocks) * kBlockSize * 2);
  // A count of 00 reads 256 blocks, that is 131072 digits.
  for (int i = 0; i < blocks * kBlockSize; ++i) appendHex(text, storedByte(offset + i), 2);
  return text;
}

std::string Bootloader::blockSum(int offset, int blocks) const {
  unsigned sum = 0;
  for (int i = 0; i < blocks * kBlockSize; ++i) sum += storedByte(offset + i);
  std::string text;
  // The width comes from the command table (2): a block of 0xFF bytes sums to 0xFF00 and is
  // reported as "00".
  appendHex(text, sum & 0xFF, deviceCommand("block sum")->replyLength);
  return text;
}

// 88 digits of the flash just below the CSUM (image 0xFFD0-0xFFFB, which holds the signature),
// the CSUM at characters 89-92, then "0" and the page register.
std::string Bootloader::status() const {
  std::string text;
  for (uint32_t address = 0xFFD0; address < 0xFFFC; ++address) appendHex(text, flashAt(address), 2);
  appendHex(text, csum(), 4);
  text += '0';
  appendHex(text, unsigned(m_page), 2);
  // Pads with '0' or truncates to the status-length fault; 88 + 4 + 1 + 2 = 95 is the normal
  // length, so without the fault nothing changes.
  text.resize(size_t(m_statusLength), '0');
  return text;
}

void Bootloader::recordDone() {
  // Stops a second report of the same record, for instance finishPendingRecord() after a run that
  // has already completed.
  if (!m_recordPending) return;
  m_recordPending = false;
  if (m_onDone) m_onDone(m_log.back());
}

void Bootloader::finishPendingRecord() { recordDone(); }
