#include "text/numbers.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The piece with every blank removed: "1 2" reads as 12, "- 3" as -3.
std::string withoutBlanks(std::string_view piece) {
  std::string text;
  text.reserve(piece.size());
  for (char c : piece)
    if (!isBlank(c)) text += c;
  return text;
}

}  // namespace

int64_t LeadingNumber(std::string_view piece) {
  const std::string text = withoutBlanks(piece);
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  // The magnitude's integer part, held as one more than int64 can carry so that -2^63 fits.
  constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  uint64_t whole = 0;
  bool saturated = false;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    const unsigned digit = text[at] - '0';
    if (whole > (limit - digit) / 10) saturated = true;
    if (!saturated) whole = whole * 10 + digit;
  }
  if (saturated) whole = limit;

  // Only the fraction's first digit and whether anything non-zero follows it matter for rounding.
  int firstFractionDigit = 0;
  bool restNonZero = false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (at < text.size() && isDigit(text[at])) firstFractionDigit = text[at++] - '0';
    for (; at < text.size() && isDigit(text[at]); ++at)
      if (text[at] != '0') restNonZero = true;
  }

  const bool roundUp = firstFractionDigit > 5 || (firstFractionDigit == 5 && (restNonZero || whole % 2 == 1));
  if (roundUp && whole < limit) ++whole;

  if (negative) return whole >= limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(whole);
  return whole >= limit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(whole);
}

int16_t clampToInt16(int64_t value) {
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(value);
}
