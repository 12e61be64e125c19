#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "settings/inilines.h"

// An INI-syntax text file read into, or written from, an ordered list of entries, in a fixed
// column-aligned layout. It knows no particular section or key.
class INIfile {
 public:
  // Layout of SaveFile: key names in upper case, spaces in front of each key, and the 1-based
  // column of the "=" when the key leaves room for it.
  bool UcaseSection = false;
  int LeadingSpaces = 3;
  int EqualPos = 17;

  // The document's entries.
  INIlines& lines() { return m_lines; }
  const INIlines& lines() const { return m_lines; }
  void setLines(INIlines lines) { m_lines = std::move(lines); }

  // Empties the document, then fills it from the named file. Only CR LF ends a line; text after the
  // last CR LF is not read. A file that is missing or cannot be read leaves the document empty.
  void LoadFile(const std::string& fileName);

  // Writes the document to the named file, replacing it only once the new file is complete.
  // Why it could not be written otherwise; the old file is then untouched.
  FileResult SaveFile(const std::string& fileName) const;

  // One line into key (upper-cased; a header's whole text) and value (trimmed). An empty key means
  // the line gives no entry.
  static void ParseLine(std::string_view line, std::string& key, std::string& value);

  // The whole file text SaveFile writes for the document.
  std::string text() const;

 private:
  INIlines m_lines;
};
