#pragma once

#include <string>
#include <string_view>

// True when `path` names an existing regular file that may be read: not a folder, a named pipe
// or a device. Never blocks.
bool FileExists(const std::string& path);

// Makes `folder` the current folder, so that names without a folder are taken from it. False
// when it cannot be entered (the current folder then stays as it was).
bool changeCurrentFolder(const std::string& folder);

// Writes `content` to `path` through a temporary file in the same folder that is renamed over
// the old one, so a failed write never destroys the old file. False when anything failed.
bool writeFileAtomically(const std::string& path, std::string_view content);

// Appends `line` and a line end to `path` (created when missing) in one write, and flushes it
// to the disk, so that a crash or a pulled plug never leaves earlier lines damaged. False when
// the line could not be written whole.
bool appendLine(const std::string& path, std::string_view line);
