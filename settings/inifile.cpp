/*
 * Reads an INI text into INIlines and writes it back in a column-aligned layout. LoadFile cuts the
 * bytes at each CR LF and ParseLine splits each line into key and value. Every line with a key is
 * added under the last header seen. text() rebuilds each entry as one line, and SaveFile hands
 * that text to an atomic write.
 */
#include "settings/inifile.h"

#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "text/text.h"

namespace {

std::string readWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // A file that cannot be opened reads as empty, so LoadFile finds no line and the document stays
  // empty.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line breaks inside a text would split one entry into two lines, and the second could pass for a
// key of its own; written as blanks they read back as the blanks a lone CR or LF loads as.
std::string withoutLineBreaks(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c == '\r' || c == '\n') c = ' ';
  return result;
}

}  // namespace

void INIfile::ParseLine(std::string_view line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  std::string blanked(line);
  // Tabs and stray line breaks become blanks, so the trim below removes them like spaces around
  // key and value.
  for (char& c : blanked)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  const std::string_view text = trimSpaces(blanked);
  if (text.empty()) return;
  if (text.front() == '[') {
    key = upperCase(std::string(text));
    return;
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view name = text.substr(0, equals);
  // Drops blanks before the "=": "KEY = 5" gives key "KEY" and value "5". For "=5" the name is
  // empty, npos + 1 wraps to 0, the key stays empty and the line gives no entry.
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  key = upperCase(std::string(name));
  value = std::string(trimSpaces(text.substr(equals + 1)));
}

void INIfile::LoadFile(const std::string& fileName) {
  m_lines.Clear();
  if (!FileExists(fileName)) return;
  const std::string content = readWholeFile(fileName);
  std::string header;
  std::string key;
  std::string value;
  for (size_t position = 0;;) {
    const size_t end = content.find("\r\n", position);
    if (end == std::string::npos) break;
    ParseLine(std::string_view(content).substr(position, end - position), key, value);
    if (!key.empty()) {
      // A header line is kept as an entry too, with the header itself as its Section.
      if (key.front() == '[') header = key;
      m_lines.Add(header, key, value);
    }
    position = end + 2;
  }
}

std::string INIfile::text() const {
  // EqualPos is 1-based: the default 17 pads the key line to 16 characters so "=" lands in column
  // 17; a longer key pushes it right.
  const size_t equalColumn = EqualPos > 1 ? static_cast<size_t>(EqualPos - 1) : 0;
  std::string output;
  for (const INIline& entry : m_lines) {
    const std::string group = upperCase(withoutLineBreaks(trimSpaces(entry.Group)));
    std::string key = withoutLineBreaks(trimSpaces(entry.Section));
    const std::string value = withoutLineBreaks(trimSpaces(entry.Value));
    std::string line;
    if (key.empty()) {
      line = group;  // a header line, or an empty line when all three are empty
    } else {
      if (UcaseSection) key = upperCase(key);
      line.assign(LeadingSpaces > 0 ? static_cast<size_t>(LeadingSpaces) : 0, ' ');
      line += key;
      if (line.size() < equalColumn) line.resize(equalColumn, ' ');
      // With no value the line ends in a bare "=", never in a blank.
      line += value.empty() ? "=" : "= " + value;
    }
    output += line;
    output += "\r\n";
  }
  return output;
}

FileResult INIfile::SaveFile(const std::string& fileName) const {
  return writeFileAtomically(fileName, text());
}
