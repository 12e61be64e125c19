#include "settings/versiontable.h"

#include <algorithm>
#include <cctype>

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

const VersionRow* VersionTable::lookup(const std::string& csum) const {
  const std::string key = upper(csum);
  for (const VersionRow& row : gVersions)
    if (upper(row.Csum) == key) return &row;
  return nullptr;
}
