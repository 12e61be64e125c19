/*
 * Checks LeadingNumber, which reads the number at the start of a piece of text into an int64, and
 * clampToInt16, which holds an int64 to the 16-bit range.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct NumberCase {
  std::string name;
  std::string piece;
  int64_t expected;
};

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfThePiece) {
  // Blanks, tabs and line feeds are skipped even between digits or after the sign, while a
  // carriage return, letter, comma, second sign or second point ends the number. A fraction rounds
  // to nearest with halves to even, judged on all its digits, so 2.5001 gives 3 but 2.5000 gives
  // 2, and -1.6 gives -2. A number beyond int64 saturates at the nearer limit, and a fraction
  // never carries the maximum past it.
  const std::vector<NumberCase> cases = {
      {"plain", "42", 42},
      {"leading zero", "06", 6},
      {"plus sign", "+7", 7},
      {"minus sign", "-7", -7},
      {"empty", "", 0},
      {"no number", "abc", 0},
      {"sign alone", "-", 0},
      {"stops at a letter", "12abc", 12},
      {"stops at a comma", "3,4", 3},
      {"stops at a second sign", "5-2", 5},
      {"stops at a second point", "1.2.9", 1},
      {"blanks around", "  9 ", 9},
      {"blanks inside digits", "1 2", 12},
      {"blank after sign", "- 3", -3},
      {"tab and line feed inside", "1\t2\n3", 123},
      {"carriage return stops", "1\r2", 1},
      {"fraction below half", "2.4", 2},
      {"fraction above half", "2.6", 3},
      {"half rounds to even, down", "2.5", 2},
      {"half rounds to even, up", "3.5", 4},
      {"half of zero", "0.5", 0},
      {"just above half", "2.5001", 3},
      {"half with trailing zeros", "2.5000", 2},
      {"negative half to even", "-2.5", -2},
      {"negative half up", "-3.5", -4},
      {"negative fraction", "-1.6", -2},
      {"fraction without whole part", ".7", 1},
      {"point alone", ".", 0},
      {"trailing point", "8.", 8},
      {"int64 max", "9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"huge saturates", "99999999999999999999999", std::numeric_limits<int64_t>::max()},
      {"huge negative saturates", "-99999999999999999999999", std::numeric_limits<int64_t>::min()},
      {"int64 min", "-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"max plus half stays max", "9223372036854775807.9", std::numeric_limits<int64_t>::max()},
  };
  for (const NumberCase& row : cases) EXPECT_EQ(LeadingNumber(row.piece), row.expected) << row.name;
}

// Values outside -32768..32767 are held at the nearer limit rather than wrapped, so 32768 gives
// 32767 and int64's extremes give the 16-bit ones.
TEST(ClampToInt16, KeepsTheSixteenBitRange) {
  EXPECT_EQ(clampToInt16(0), 0);
  EXPECT_EQ(clampToInt16(-32768), -32768);
  EXPECT_EQ(clampToInt16(32767), 32767);
  EXPECT_EQ(clampToInt16(32768), 32767);
  EXPECT_EQ(clampToInt16(-32769), -32768);
  EXPECT_EQ(clampToInt16(std::numeric_limits<int64_t>::max()), 32767);
  EXPECT_EQ(clampToInt16(std::numeric_limits<int64_t>::min()), -32768);
}

}  // namespace
