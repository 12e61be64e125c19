#include "text/text.h"

#include "text/hexpad.h"

namespace {

char upperCaseOf(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  // Latin-1 keeps its small accented letters 0x20 above the capitals, except for the division
  // sign (0xF7) and y with diaeresis (0xFF), whose capital is not in the set.
  if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7))
    return static_cast<char>(code - 0x20);
  return c;
}

}  // namespace

std::string upperCase(std::string text) {
  for (char& c : text) c = upperCaseOf(c);
  return text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperCaseOf(a[i]) != upperCaseOf(b[i])) return false;
  }
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && sameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      out += "\\x" + HexPad(c, 2);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string_view trimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}
