#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One known firmware release: what the CSUM word of a file or hand control stands for.
struct VersionRow {
  std::string Flag;
  std::string TypeName;
  std::string Csum;
  int16_t Major = 0;
  int16_t Minor = 0;
};

// The firmware version table, in file order (row 1 is gVersions[0]).
struct VersionTable {
  std::vector<VersionRow> gVersions;

  int gVersionCount() const { return static_cast<int>(gVersions.size()); }
  // The first row whose Csum equals `csum`, both upper-cased; nullptr when none does.
  const VersionRow* lookup(const std::string& csum) const;
};

// A minor version as the table file and the status report write it: at least two digits
// (6 -> "06", 12 -> "12", -5 -> "-05").
std::string minorText(int minor);

// A release as people read it: "4.06" for the version, "GT 4.06" with its type name.
std::string versionText(int major, int minor);
std::string releaseText(const std::string& typeName, int major, int minor);
