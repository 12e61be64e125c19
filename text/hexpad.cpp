#include "text/hexpad.h"

std::string HexPad(uint32_t value, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}
