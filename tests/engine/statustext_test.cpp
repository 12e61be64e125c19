/*
 * Checks the status report that GetStatusText builds from the chosen COM port, the firmware file's
 * name, the CSUM word at the end of the image in memory and the hand control's identity, with both
 * CSUMs looked up in the version table. The report is a file section and a hand-control section,
 * each closed by a rule, then the program's own version. A missing port replaces the hand-control
 * section with a warning. A known CSUM shows version and type, while an unknown one shows
 * "Unknown" and the raw CSUM. A file that failed to load reports no version, even though the
 * earlier image is still in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/identification.h"
#include "platform/version.h"

namespace {

// Closes each section of the report. The last rule is followed by an empty line before the
// program's version.
const std::string kRule = "___________________\r\n";

// Built from programVersion itself, so the expected text follows the program's version rather than
// a fixed number.
std::string exeLine() {
  const ProgramVersion v = programVersion();
  return "EXE Version: " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.revision) + "\r\n";
}

// An image whose CSUM word reads `csum` (given as the high and low byte).
void setImageCsum(ProgramState& state, uint8_t high, uint8_t low) {
  // The CSUM word is little-endian: the low byte goes at 0xFFFE and the high byte at 0xFFFF. High
  // 0x12 and low 0x34 read as 1234, the GT entry's CSUM.
  state.FirmwareImage.set(0xFFFE, low);
  state.FirmwareImage.set(0xFFFF, high);
}

TEST(GetStatusText, Reports) {
  struct Case {
    const char* name;
    std::string comPort;
    std::string firmwareFile;
    uint8_t fileCsumHigh, fileCsumLow;
    HandControlIdentity hc;
    std::string expected;
  };
  // A silent hand control has no CSUM at all, which the report shows as an empty "CSUM: " line. An
  // unlisted one has a CSUM that matches no table entry.
  const HandControlIdentity silent{"Unknown", 0, 0, ""};
  const HandControlIdentity unlisted{"Unknown", 0, 0, "beef"};
  const HandControlIdentity known{"GT", 1, 5, "1234"};
  // Identities matched in the table drop the CSUM line. The known hand control's minor version 5
  // is padded to "1.05". For the two-digit minor, CSUM 2015 finds the Later entry and 15 shows as
  // "2.15".
  const Case cases[] = {
      {"nothing chosen", "", "", 0, 0, silent, "No COM port specified!\r\n\r\n" + kRule + "\r\n" + exeLine()},
      {"port chosen, hand control silent", "COM1", "", 0, 0, silent,
       kRule + "Hand Control\r\nVersion: Unknown\r\nType: Unknown\r\nCSUM: \r\n" + kRule + "\r\n" +
           exeLine()},
      {"port chosen, hand control with an unlisted CSUM", "COM1", "", 0, 0, unlisted,
       kRule + "Hand Control\r\nVersion: Unknown\r\nType: Unknown\r\nCSUM: beef\r\n" + kRule + "\r\n" +
           exeLine()},
      {"known file, known hand control", "COM3", "gt406.bin", 0x12, 0x34, known,
       "File: gt406.bin\r\nVersion: 4.06\r\nType: GT\r\n" + kRule +
           "Hand Control\r\nVersion: 1.05\r\nType: GT\r\n" + kRule + "\r\n" + exeLine()},
      {"unknown file, no port", "", "odd.bin", 0xAB, 0xCD, silent,
       "No COM port specified!\r\n\r\nFile: odd.bin\r\nVersion: Unknown\r\nType: Unknown\r\nCSUM: ABCD\r\n" +
           kRule + "\r\n" + exeLine()},
      {"two-digit minor", "", "new.bin", 0x20, 0x15, silent,
       "No COM port specified!\r\n\r\nFile: new.bin\r\nVersion: 2.15\r\nType: Later\r\n" + kRule + "\r\n" +
           exeLine()},
  };
  for (const Case& c : cases) {
    ProgramState state;
    // Two table entries, each row keyed by CSUM: 1234 is GT 4.06 and 2015 is Later 2.15.
    state.versions.gVersions = {{"", "GT", "1234", 4, 6}, {"", "Later", "2015", 2, 15}};
    state.settings.gComPort = c.comPort;
    state.gFirmwareFile = c.firmwareFile;
    state.hc = c.hc;
    setImageCsum(state, c.fileCsumHigh, c.fileCsumLow);
    EXPECT_EQ(GetStatusText(state), c.expected) << c.name;
  }
}

// A chosen file that could not be read leaves the earlier image in memory; the report must not
// give that image's version under the new file's name.
TEST(GetStatusText, UnreadFileShowsNoVersionOfTheImageBeforeIt) {
  // A file name in the test's temporary folder that does not exist, so loading it fails with
  // kFirmwareNotFound.
  const std::string folder = ::testing::TempDir();
  ProgramState state;
  state.versions.gVersions = {{"", "GT", "1234", 4, 6}};
  setImageCsum(state, 0x12, 0x34);
  // The failed load leaves the image's CSUM word at 1234, so the report can only show Unknown by
  // tying the failure to the file.
  ASSERT_EQ(state.FirmwareImage.LoadFirmwareFile(folder + "/missing.bin"), kFirmwareNotFound);
  state.gFirmwareFile = "missing.bin";
  EXPECT_EQ(GetStatusText(state),
            "No COM port specified!\r\n\r\nFile: missing.bin\r\nVersion: Unknown\r\n"
            "Type: Unknown\r\nCSUM: \r\n" +
                kRule + "\r\n" + exeLine());

  // The earlier file is still reported as itself.
  state.gFirmwareFile = "gt406.bin";
  // With only the file name set back, the same image in memory is again reported as version 4.06.
  EXPECT_NE(GetStatusText(state).find("Version: 4.06"), std::string::npos);
}

}  // namespace
