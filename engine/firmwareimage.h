#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What LoadFirmwareFile made of a file; the firmware page turns each into its message.
enum LoadFirmwareResult : int16_t {
  kFirmwareLoaded = 0,
  kFirmwareNotFound = 1,
  kFirmwareWrongSize = 2,
  kFirmwareInvalid = 3,
  kFirmwareNotAFile = 4,  // a folder, a named pipe or a device stands under that name
};

// The blocks of a bank that reach the hand control, as two halves of one page each; blocks
// 256-383 are never programmed, compared or read back.
struct BlockHalf {
  int first;
  int last;
};
inline constexpr BlockHalf kProgrammedHalves[] = {{0, 255}, {384, 511}};

// The 1 MB image of the last firmware file loaded: 8 banks of 512 blocks of 256 bytes, in file
// order, so a block's image address is also its file offset. Starts zero-filled.
class FirmwareImage {
 public:
  static constexpr uint32_t kSize = 0x100000;
  static constexpr int kBanks = 8;
  static constexpr int kBlocksPerBank = 512;
  static constexpr int kBlockSize = 256;
  static constexpr uint32_t kBankSize = kBlocksPerBank * kBlockSize;
  static constexpr uint32_t kSignatureAddress = 0xFFE0;
  static constexpr uint32_t kCsumAddress = 0xFFFE;

  FirmwareImage() : m_bytes(kSize, 0) {}

  static uint32_t blockAddress(int bank, int block) {
    return static_cast<uint32_t>(bank) * kBankSize + static_cast<uint32_t>(block) * kBlockSize;
  }

  uint8_t at(uint32_t address) const { return m_bytes[address]; }
  uint8_t at(int bank, int block, int byte) const { return m_bytes[blockAddress(bank, block) + byte]; }
  void set(uint32_t address, uint8_t value) { m_bytes[address] = value; }
  // The 256 bytes of a block, in address order.
  const uint8_t* block(int bank, int block) const { return &m_bytes[blockAddress(bank, block)]; }
  const uint8_t* data() const { return m_bytes.data(); }

  // Reads the firmware file at `path` and checks it. A missing or wrong-sized file leaves the
  // image as it was; a file of the right size replaces it, even when its signature is then
  // found invalid.
  LoadFirmwareResult LoadFirmwareFile(const std::string& path);

  // The file name (without folder) of the last file that could not be read into the image (not
  // found, or of the wrong size), while the image still holds what it held before; empty once a
  // file has been read. The status report must not present the old contents as that file's.
  const std::string& unreadFile() const { return m_unreadFile; }

  // True when all 256 bytes of the block are 0xFF (erased flash).
  bool IsBlockBlank(int bank, int block) const;

  // The little-endian words at the signature and CSUM positions.
  uint16_t signatureWord() const { return word(kSignatureAddress); }
  uint16_t csumWord() const { return word(kCsumAddress); }

 private:
  uint16_t word(uint32_t address) const {
    return static_cast<uint16_t>(m_bytes[address] | m_bytes[address + 1] << 8);
  }

  LoadFirmwareResult refuse(const std::string& path, LoadFirmwareResult result);

  std::vector<uint8_t> m_bytes;
  std::string m_unreadFile;
};
