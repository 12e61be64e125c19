/*
 * Checks HexPad, which writes a number as upper-case hex padded or cut to a width, and
 * ReadHexByte, which reads two hex digits at an offset or gives -1.
 */
#include "text/hexpad.h"

#include <gtest/gtest.h>

namespace {

// One row: the name reported on failure, the value, the width in digits and the text expected.
struct HexPadCase {
  const char* name;
  uint32_t value;
  int width;
  const char* expected;
};

TEST(HexPad, PadsCutsAndWritesUpperCase) {
  // 256 at width 2 gives 00, and 0x1FF00 at width 4 gives FF00, so only the last width digits are
  // kept and higher digits are dropped without a word.
  const HexPadCase cases[] = {
      {"zero", 0, 2, "00"},
      {"one digit padded", 0x5, 2, "05"},
      {"two digits", 0x55, 2, "55"},
      {"letters upper case", 0xab, 2, "AB"},
      {"256 blocks is 00", 256, 2, "00"},
      {"cut to last digits", 0x1234, 2, "34"},
      {"offset 8000", 0x8000, 4, "8000"},
      {"offset padded", 0xF00, 4, "0F00"},
      {"page 0E", 0x0E, 2, "0E"},
      {"csum word", 0xABCD, 4, "ABCD"},
      {"image address cut to page offset", 0x1FF00, 4, "FF00"},
  };
  for (const HexPadCase& c : cases) EXPECT_EQ(HexPad(c.value, c.width), c.expected) << c.name;
}

TEST(ReadHexByte, ReadsEitherCaseAndRefusesWhatIsNotTwoDigits) {
  struct Row {
    const char* name;
    const char* text;
    size_t at;
    int expected;
  };
  // Both characters at the offset must be hex digits: "ABC" at 2 leaves one digit, "AB" at 4 is
  // past the end, and a blank or G fails; each gives -1.
  const Row rows[] = {
      {"upper case", "AB", 0, 0xAB},    {"lower case", "ab", 0, 0xAB}, {"digits", "09", 0, 0x09},
      {"second pair", "00FF", 2, 0xFF}, {"not hex", "G0", 0, -1},      {"space", " 1", 0, -1},
      {"one digit left", "ABC", 2, -1}, {"past the end", "AB", 4, -1},
  };
  for (const Row& row : rows) EXPECT_EQ(ReadHexByte(row.text, row.at), row.expected) << row.name;
}

}  // namespace
