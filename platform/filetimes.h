#pragma once

#include <string>

// File times in the local time zone, for files that must carry a release date.

// Sets the last-modified time of the existing file `path` to 00:00:00 local time of the day
// `year`-`month`-`day`, leaving its last-access time as it was. False when the day does not
// exist in the calendar, the file is missing or its time cannot be set.
bool setModifiedToLocalMidnight(const std::string& path, int year, int month, int day);

// The last-modified date of `path` in local time as "yyyy-mm-dd"; empty when the file cannot be
// read.
std::string localModifiedDate(const std::string& path);
