#pragma once

#include <string>

// One entry of an INI document. `Group` is the section header the entry stands under ("[VERSIONS]",
// empty before any header); `Section` is the key name (for a header read from a file, the header
// itself); `Value` is the text right of the "=".
struct INIline {
  std::string Group;
  std::string Section;
  std::string Value;
};
