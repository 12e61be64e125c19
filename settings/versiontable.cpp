/*
 * Finds firmware rows by checksum and formats versions for display, with the minor always at least
 * two digits.
 */
#include "settings/versiontable.h"

#include <cstdio>
#include <cstdlib>

#include "text/text.h"

const VersionRow* VersionTable::lookup(const std::string& csum) const {
  for (const VersionRow& row : gVersions)
    if (sameIgnoringCase(row.Csum, csum)) return &row;
  return nullptr;
}

std::string minorText(int minor) {
  char text[16];
  // Sign and magnitude are written apart so -5 still gets two digits: "-05".
  std::snprintf(text, sizeof text, "%s%02d", minor < 0 ? "-" : "", std::abs(minor));
  return text;
}

std::string versionText(int major, int minor) { return std::to_string(major) + "." + minorText(minor); }

std::string releaseText(const std::string& typeName, int major, int minor) {
  return typeName + " " + versionText(major, minor);
}
