/*
 * Reads and writes the firmware version table as "Version" entries under one header. Each value
 * holds five comma-separated fields: flag, type name, checksum, major and minor. LoadVersions
 * rebuilds the table from scratch, and SaveVersions writes a fresh document from it.
 */
#include "settings/versionfile.h"

#include <string>
#include <string_view>
#include <vector>

#include "settings/inifile.h"
#include "text/numbers.h"

namespace {

constexpr const char* kHeader = "[VERSIONS]";

// The first five comma-separated pieces of `value`, missing ones empty; blanks stay in the pieces.
std::vector<std::string> firstFivePieces(std::string_view value) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Stops at five pieces; anything from a fifth comma on is ignored.
  while (pieces.size() < 5) {
    const size_t comma = value.find(',', start);
    pieces.emplace_back(
        value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Pads to five, so "A,B" gives "A", "B" and three empty pieces.
  pieces.resize(5);
  return pieces;
}

}  // namespace

void LoadVersions(VersionTable& table, const std::string& fileName) {
  table.gVersions.clear();
  INIfile ini;
  ini.LoadFile(fileName);
  for (const INIline& entry : ini.lines()) {
    // Only VERSION keys under the header become rows; other keys there are dropped and are not
    // written back by SaveVersions.
    if (entry.Group != kHeader || entry.Section == kHeader || entry.Section != "VERSION") continue;
    const std::vector<std::string> pieces = firstFivePieces(entry.Value);
    VersionRow row;
    row.Flag = pieces[0];
    row.TypeName = pieces[1];
    row.Csum = pieces[2];
    // Numbers beyond the 16-bit fields are held at the nearest value the field can keep.
    row.Major = clampToInt16(LeadingNumber(pieces[3]));
    row.Minor = clampToInt16(LeadingNumber(pieces[4]));
    table.gVersions.push_back(std::move(row));
  }
}

FileResult SaveVersions(const VersionTable& table, const std::string& fileName) {
  INIfile ini;
  ini.lines().Add(kHeader);
  for (const VersionRow& row : table.gVersions) {
    const std::string value = row.Flag + "," + row.TypeName + "," + row.Csum + "," +
                              std::to_string(row.Major) + "," + minorText(row.Minor);
    ini.lines().Add(kHeader, "Version", value);
  }
  return ini.SaveFile(fileName);
}
