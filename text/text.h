#pragma once

#include <string>
#include <string_view>

// Text rules shared by every layer. Text is single-byte ISO-8859-1: one byte, one character.

// `text` in upper case: ASCII letters and the accented Latin-1 letters.
std::string upperCase(std::string text);

// True when `a` and `b` differ at most in letter case, by upperCase()'s rules.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// True when `text` ends in `ending`, letter case aside (".bin", ".BIN" and ".Bin" alike).
bool endsWithIgnoringCase(std::string_view text, std::string_view ending);

// `text` safe to print on a terminal: every control byte (C0, DEL, C1) as "\xHH", a backslash
// as "\\", everything else as it is.
std::string escapeControls(std::string_view text);

// `text` without leading and trailing spaces (only the space character, as the files are read).
std::string_view trimSpaces(std::string_view text);
