// The firmware version table: any file is read and every row can be looked up.
#include "fuzzinput.h"
#include "settings/versionfile.h"
#include "settings/versiontable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile input(data, size);
  VersionTable table;
  LoadVersions(table, input.path());
  for (const VersionRow& row : table.gVersions) {
    if (!table.lookup(row.Csum)) __builtin_trap();
    minorText(row.Minor);
  }
  return 0;
}
