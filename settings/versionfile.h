#pragma once

#include <string>

#include "settings/versiontable.h"

// Replaces the table with the rows of the named ".ver" file; a missing file gives an empty table.
void LoadVersions(VersionTable& table, const std::string& fileName);
// Writes the whole table to the named file, replacing it only once the new file is complete.
// Returns false when it could not be written (the old file is then untouched).
bool SaveVersions(const VersionTable& table, const std::string& fileName);
