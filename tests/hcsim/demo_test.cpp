// The demo folder that scripts/demo.sh prepares: sample firmware, descriptions, version table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four upper-case hex digits from byte 0xFFFF then 0xFFFE, e.g. 0x1A and 0x2B give 1A2B; the image
// must hold at least 0x10000 bytes.
std::string csumOf(const std::string& image) {
  char text[5];
  std::snprintf(text, sizeof text, "%02X%02X", uint8_t(image[0xFFFF]), uint8_t(image[0xFFFE]));
  return text;
}

class DemoFolder : public ::testing::Test {
 protected:
  // Runs the demo script through the shell with the binary folder and this test's folder in its
  // environment; returns system()'s status, 0 when the script succeeded.
  int prepare() {
    const std::string command = std::string("PYLORN_BIN=") + PYLORN_BIN_DIR +
                                " DEMO_DIR=" + m_folder.string() + " " + PYLORN_SOURCE_DIR +
                                "/scripts/demo.sh --prepare-only";
    return std::system(command.c_str());
  }

  ScratchFolder m_scratch{"demo-test"};
  // Set from m_scratch, which is declared first and so is built first.
  fs::path m_folder = m_scratch.folder();
};

TEST_F(DemoFolder, SamplesMatchTheVersionTable) {
  ASSERT_EQ(0, prepare());
  const std::string table = readText(m_folder / "Pylorn.ver");
  // The table opens at its first byte with the section header and uses CRLF line ends.
  EXPECT_EQ(0u, table.find("[VERSIONS]\r\n"));
  EXPECT_NE(std::string::npos, table.find("\r\n   Version      = A,Alt-Az,1A2B,2,05\r\n"));

  int listed = 0, unlisted = 0, wrongSize = 0, full = 0;
  for (const auto& entry : fs::directory_iterator(m_folder)) {
    if (entry.path().extension() != ".bin") continue;
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".txt")))
        << "every file has its description";
    const std::string image = readText(entry.path());
    // Images of the wrong size are counted and skipped before the checks index up to 0xFFFF.
    if (image.size() != 0x100000) {
      ++wrongSize;
      continue;
    }
    EXPECT_EQ('\x55', image[0xFFE0]);
    EXPECT_EQ('\xAA', image[0xFFE1]);
    const std::string field = std::string(",").append(csumOf(image)).append(",");  // GCC 12 -Wrestrict at -O3
    // The commas make the csum match only as a whole field, as in the Version line.
    const bool inTable = table.find(field) != std::string::npos;
    inTable ? ++listed : ++unlisted;
    // A full image: data in every block that reaches the hand control, the last of bank 7 too.
    if (image.substr(0x1FF00, 256).find_first_not_of('\xFF') != std::string::npos &&
        image.substr(0xE0000, 256).find_first_not_of('\xFF') != std::string::npos)
      ++full;
  }
  EXPECT_EQ(1, full) << "one full image beside the sparse ones";
  EXPECT_EQ(4, listed);
  EXPECT_EQ(1, unlisted);
  // Wrong-size files count as neither listed nor unlisted.
  EXPECT_EQ(1, wrongSize);
}

TEST_F(DemoFolder, RefreshKeepsTheUsersFiles) {
  ASSERT_EQ(0, prepare());
  std::ofstream(m_folder / "Downloaded.bin") << "a download";
  std::ofstream(m_folder / "HC_AltAz_2_10.bin") << "damaged";
  ASSERT_EQ(0, prepare());
  EXPECT_EQ("a download", readText(m_folder / "Downloaded.bin"));
  // The user's own file survives a second preparation, while a damaged sample of a known name is
  // rewritten at full size.
  EXPECT_EQ(0x100000u, fs::file_size(m_folder / "HC_AltAz_2_10.bin")) << "the samples are made afresh";
}

}  // namespace
