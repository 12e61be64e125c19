#include "text/text.h"

std::string upperCase(std::string text) {
  for (char& c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    // Latin-1 keeps its small accented letters 0x20 above the capitals, except for the division
    // sign (0xF7) and y with diaeresis (0xFF), whose capital is not in the set.
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
      c = static_cast<char>(code - 0x20);
  }
  return text;
}

std::string_view trimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}
