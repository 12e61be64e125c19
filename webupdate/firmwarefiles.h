#pragma once

#include <string>
#include <vector>

#include "webupdate/catalogue.h"

// The web updates window's rules for the firmware files in the program's folder, without widgets.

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

// The names of the firmware files in `folder`, in the order the system lists them: ordinary
// files whose names end in ".bin" in any letter case; a leading dot hides a file.
std::vector<std::string> firmwareFileNames(const std::string& folder);

// The lines of a text file, each followed by CR LF; CR LF, CR and LF all end a line. Empty when
// the file is missing or unreadable.
std::string descriptionFileText(const std::string& path);

// The files of `folder` named `name` + ".bin" in any letter case, as full paths.
std::vector<std::string> localFirmwareFiles(const std::string& folder, const std::string& name);

// Deletes every file `name` + ".bin" (any letter case) of `folder` and the ".txt" description
// beside each. False when there was no such file.
bool removeLocalFirmware(const std::string& folder, const std::string& name);
