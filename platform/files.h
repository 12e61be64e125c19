#pragma once

#include <string>
#include <string_view>

// True when `path` names an existing regular file that may be read: not a folder, a named pipe
// or a device. Never blocks.
bool FileExists(const std::string& path);

// Writes `content` to `path` through a temporary file in the same folder that is renamed over
// the old one, so a failed write never destroys the old file. False when anything failed.
bool writeFileAtomically(const std::string& path, std::string_view content);
