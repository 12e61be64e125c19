/*
 * Formats an unsigned value as fixed-width uppercase hexadecimal and reads one two-digit
 * hexadecimal byte back out of text. HexPad writes digits from the right, and ReadHexByte reports
 * any failure as -1 rather than throwing.
 */
#include "text/hexpad.h"

// Digits beyond width are dropped from the left, so HexPad(0x1A3, 2) gives "A3", and a short value
// is padded with zeros, so HexPad(0xA, 3) gives "00A".
std::string HexPad(uint32_t value, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Fails with -1 when fewer than two characters remain at at, or when either one is not a hex
// digit. Upper and lower case are both accepted, so "7f" gives 7 * 16 + 15 = 127.
int ReadHexByte(std::string_view text, size_t at) {
  if (at + 2 > text.size()) return -1;
  const int high = hexDigitValue(text[at]);
  const int low = hexDigitValue(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}
