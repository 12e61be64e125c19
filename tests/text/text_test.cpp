/*
 * Checks the Latin-1 case-blind comparisons and escapeControls, which makes control bytes visible.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseBlindComparison, FollowsTheUpperCaseRulesOfLatin1) {
  struct Row {
    const char* name;
    std::string a, b;
    bool same;
  };
  // The division and multiplication signs and y with diaeresis have no case partner in Latin-1, so
  // they never match. The second check ties sameIgnoringCase to comparing the upperCase of both
  // sides.
  const Row rows[] = {
      {"ASCII letters", "Fw-4.bin", "FW-4.BIN", true},
      {"accented letters", "\xE9t\xE9", "\xC9T\xC9", true},  // été, ÉTÉ
      {"division sign has no capital", "\xF7", "\xD7", false},
      {"y with diaeresis stays", "\xFF", "\xDF", false},
      {"lengths differ", "COM1", "COM10", false},
      {"digits must match", "COM1", "COM2", false},
      {"both empty", "", "", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(sameIgnoringCase(row.a, row.b), row.same) << row.name;
    EXPECT_EQ(sameIgnoringCase(row.a, row.b), upperCase(row.a) == upperCase(row.b)) << row.name;
  }
}

// A name that is only the ending matches; a shorter name, or one with the ending before a further
// extension, does not.
TEST(CaseBlindComparison, EndingsOfFileNames) {
  EXPECT_TRUE(endsWithIgnoringCase("firmware.BIN", ".bin"));
  EXPECT_TRUE(endsWithIgnoringCase(".bin", ".BIN"));
  EXPECT_FALSE(endsWithIgnoringCase("bin", ".bin"));
  EXPECT_FALSE(endsWithIgnoringCase("firmware.bin.txt", ".bin"));
}

}  // namespace

// Bytes below 0x20, 0x7F and C1 bytes such as 0x9B become backslash, x and two upper-case digits,
// and a backslash is doubled, while a Latin-1 letter such as 0xE9 passes through. The explicit
// length of 7 keeps the embedded NUL in the string.
TEST(EscapeControls, ControlBytesBecomeVisible) {
  EXPECT_EQ(escapeControls("plain text: 4.06 | GT"), "plain text: 4.06 | GT");
  EXPECT_EQ(escapeControls("\x1b[31mred\r\n"), "\\x1B[31mred\\x0D\\x0A");
  EXPECT_EQ(escapeControls(std::string("a\0b\x7f\x9b\xe9\\", 7)), "a\\x00b\\x7F\\x9B\xe9\\\\");
}
