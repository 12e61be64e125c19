#pragma once

#include <string>
#include <string_view>

// True when `path` names an existing file (not a folder).
bool FileExists(const std::string& path);

// Writes `content` to `path` through a temporary file in the same folder that is renamed over
// the old one, so a failed write never destroys the old file. False when anything failed.
bool writeFileAtomically(const std::string& path, std::string_view content);
