#pragma once

#include <string>

#include "platform/files.h"
#include "settings/versiontable.h"

// Replaces the table with the rows of the named ".ver" file; a missing file gives an empty table.
void LoadVersions(VersionTable& table, const std::string& fileName);
// Writes the whole table to the named file, replacing it only once the new file is complete.
// On failure the old file is untouched and the result says why.
FileResult SaveVersions(const VersionTable& table, const std::string& fileName);
