#include "engine/firmwareimage.h"

#include <fstream>
#include <vector>

#include "platform/files.h"
#include "text/hexpad.h"

LoadFirmwareResult FirmwareImage::refuse(const std::string& path, LoadFirmwareResult result) {
  const size_t slash = path.find_last_of('/');
  m_unreadFile = slash == std::string::npos ? path : path.substr(slash + 1);
  return result;
}

LoadFirmwareResult FirmwareImage::LoadFirmwareFile(const std::string& path) {
  if (!FileExists(path)) return refuse(path, pathExists(path) ? kFirmwareNotAFile : kFirmwareNotFound);
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // A file we may not read is, for the user, a file that is not there to be loaded.
  if (!file) return refuse(path, kFirmwareNotFound);
  if (file.tellg() != static_cast<std::streamoff>(kSize)) return refuse(path, kFirmwareWrongSize);
  // Read into a copy first: a file that shrinks or fails while being read must not leave a half
  // old, half new image behind.
  std::vector<uint8_t> bytes(kSize);
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), kSize)) return refuse(path, kFirmwareWrongSize);
  m_bytes.swap(bytes);
  m_unreadFile.clear();
  return HexPad(signatureWord(), 4) == "AA55" ? kFirmwareLoaded : kFirmwareInvalid;
}

bool FirmwareImage::IsBlockBlank(int bank, int block) const {
  const uint8_t* bytes = this->block(bank, block);
  for (int i = 0; i < kBlockSize; ++i) {
    if (bytes[i] < 0xFF) return false;
  }
  return true;
}
