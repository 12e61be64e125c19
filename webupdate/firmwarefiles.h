#pragma once

#include <string>
#include <vector>

#include "webupdate/catalogue.h"

// The web updates window's rules for the firmware files in the program's folder, without widgets
// (which files are firmware, and their descriptions: firmwarefolder/).

// Adds the ".bin" files of `folder` (ordinary, not hidden, any letter case of the extension) to
// `entries`, in the order the system lists them: a file whose name without ".bin" matches an
// entry's Name in any letter case marks the first such entry Local; any other file is appended
// as a local-only entry with its modification date (local time) and size. Each local-only entry
// then gets the lines of its ".txt" file as its description.
void ScanLocalFiles(std::vector<WebFileEntry>& entries, const std::string& folder);

// Sorts by Name, comparing character codes (capitals before small letters), by the shell sort
// the window has always used; entries with equal names may change places.
void SortFileEntries(std::vector<WebFileEntry>& entries);

// Dates the existing file `path` at 00:00:00 local time of `date` ("yyyy-mm-dd"), leaving its
// last-access time. False when the text is no date or the time cannot be set.
bool Touch(const std::string& path, const std::string& date);
