#include "engine/firmwareimage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/identification.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder of firmware files, each built from a size and a few bytes set.
class FirmwareFiles : public ::testing::Test {
 protected:
  std::string file(const std::string& name, size_t size, const std::map<uint32_t, uint8_t>& bytes,
                   uint8_t fill = 0x00) {
    std::vector<char> content(size, static_cast<char>(fill));
    for (const auto& [at, value] : bytes) content[at] = static_cast<char>(value);
    const fs::path path = m_folder / name;
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return path.string();
  }

  // A valid image whose bytes count up, so every position is recognisable.
  std::string countingFile(const std::string& name) {
    std::vector<char> content(FirmwareImage::kSize);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 256);
    content[0xFFE0] = 0x55;
    content[0xFFE1] = static_cast<char>(0xAA);
    const fs::path path = m_folder / name;
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return path.string();
  }

  ScratchFolder m_scratch{"image"};
  fs::path m_folder = m_scratch.folder();
};

constexpr size_t kSize = FirmwareImage::kSize;

TEST_F(FirmwareFiles, LoadResultCodes) {
  auto pipe = [this](const char* name) {
    const std::string path = (m_folder / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  };
  struct Case {
    const char* name;
    std::string path;
    LoadFirmwareResult expected;
  };
  const Case cases[] = {
      {"missing file", (m_folder / "none.bin").string(), kFirmwareNotFound},
      {"a folder is no file", m_folder.string(), kFirmwareNotAFile},
      {"a named pipe is no file (and must not block)", pipe("pipe.bin"), kFirmwareNotAFile},
      {"a device is no file", "/dev/zero", kFirmwareNotAFile},
      {"one byte short", file("short.bin", kSize - 1, {{0xFFE0, 0x55}, {0xFFE1, 0xAA}}), kFirmwareWrongSize},
      {"one byte long", file("long.bin", kSize + 1, {{0xFFE0, 0x55}, {0xFFE1, 0xAA}}), kFirmwareWrongSize},
      {"empty", file("empty.bin", 0, {}), kFirmwareWrongSize},
      {"signature bytes reversed", file("reversed.bin", kSize, {{0xFFE0, 0xAA}, {0xFFE1, 0x55}}),
       kFirmwareInvalid},
      {"no signature", file("zero.bin", kSize, {}), kFirmwareInvalid},
      {"signature, all else erased", file("blank.bin", kSize, {{0xFFE0, 0x55}, {0xFFE1, 0xAA}}, 0xFF),
       kFirmwareLoaded},
      {"signature, all else zero", file("sig.bin", kSize, {{0xFFE0, 0x55}, {0xFFE1, 0xAA}}), kFirmwareLoaded},
  };
  for (const Case& c : cases) {
    FirmwareImage image;
    EXPECT_EQ(image.LoadFirmwareFile(c.path), c.expected) << c.name;
  }
}

TEST_F(FirmwareFiles, BlocksAreAddressedInFileOrder) {
  FirmwareImage image;
  ASSERT_EQ(image.LoadFirmwareFile(countingFile("counting.bin")), kFirmwareLoaded);
  for (uint32_t address : {0x00000u, 0x000FFu, 0x10000u, 0x1FF00u, 0x20000u, 0x5A5A5u, 0xFFFFFu}) {
    if (address == 0xFFE0 || address == 0xFFE1) continue;
    const int bank = static_cast<int>(address / 0x20000);
    const int block = static_cast<int>(address % 0x20000 / 256);
    const uint8_t expected = static_cast<uint8_t>(address * 7 + address / 256);
    EXPECT_EQ(image.at(address), expected) << std::hex << address;
    EXPECT_EQ(image.at(bank, block, static_cast<int>(address % 256)), expected) << std::hex << address;
    EXPECT_EQ(image.block(bank, block)[address % 256], expected) << std::hex << address;
  }
}

TEST_F(FirmwareFiles, MissingOrWrongSizedFileKeepsTheImageButARejectedSignatureReplacesIt) {
  FirmwareImage image;
  const std::string good = countingFile("good.bin");
  ASSERT_EQ(image.LoadFirmwareFile(good), kFirmwareLoaded);
  const uint8_t before = image.at(0x12345);

  EXPECT_EQ(image.LoadFirmwareFile((m_folder / "gone.bin").string()), kFirmwareNotFound);
  EXPECT_EQ(image.LoadFirmwareFile(file("short.bin", kSize - 1, {})), kFirmwareWrongSize);
  EXPECT_EQ(image.at(0x12345), before);

  EXPECT_EQ(image.LoadFirmwareFile(file("unsigned.bin", kSize, {}, 0xEE)), kFirmwareInvalid);
  EXPECT_EQ(image.at(0x12345), 0xEE);
}

TEST(FirmwareImageBlank, OnlyAllErasedBlocksAreBlank) {
  FirmwareImage image;
  for (int i = 0; i < 256; ++i) image.set(FirmwareImage::blockAddress(3, 100) + i, 0xFF);
  EXPECT_TRUE(image.IsBlockBlank(3, 100));
  EXPECT_FALSE(image.IsBlockBlank(3, 101)) << "zero-filled";

  image.set(FirmwareImage::blockAddress(3, 100) + 255, 0xFE);
  EXPECT_FALSE(image.IsBlockBlank(3, 100)) << "last byte not erased";
}

TEST_F(FirmwareFiles, FileCsumIsTheWordAt0xFFFEAndMatchesTableKeysInEitherCase) {
  struct Case {
    const char* name;
    uint8_t low;
    uint8_t high;
    const char* tableKey;
    const char* csum;
    bool known;
  };
  const Case cases[] = {
      {"digits", 0x34, 0x12, "1234", "1234", true},
      {"letters against a lower-case key", 0xCD, 0xAB, "abcd", "ABCD", true},
      {"not in table", 0x01, 0x00, "1234", "0001", false},
  };
  for (const Case& c : cases) {
    ProgramState state;
    state.versions.gVersions.push_back({"", "Other", "FFFF", 9, 9});
    state.versions.gVersions.push_back({"", "GT", c.tableKey, 4, 6});
    ASSERT_EQ(state.FirmwareImage.LoadFirmwareFile(file(
                  "csum.bin", kSize, {{0xFFE0, 0x55}, {0xFFE1, 0xAA}, {0xFFFE, c.low}, {0xFFFF, c.high}})),
              kFirmwareLoaded);
    const FirmwareRelease release = LookupFileVersion(state.FirmwareImage, state.versions);
    EXPECT_EQ(release.known, c.known) << c.name;
    EXPECT_EQ(release.csum, c.csum) << c.name;
    EXPECT_EQ(release.typeName, c.known ? "GT" : "Unknown") << c.name;
    EXPECT_EQ(release.major, c.known ? 4 : 0) << c.name;
    EXPECT_EQ(release.minor, c.known ? 6 : 0) << c.name;
  }
}

}  // namespace
