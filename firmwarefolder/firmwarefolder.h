#pragma once

#include <string>
#include <vector>

// The firmware files of the program's folder, as the firmware page, the web updates window and
// the command line all see them: which files are firmware, how they are ordered and found, and
// where a file's description lives.

// The full paths of the firmware files in `folder`, in the order the system lists them:
// ordinary files whose names end in ".bin" in any letter case; a leading dot hides a file.
// Empty when the folder cannot be read.
std::vector<std::string> firmwareFilePaths(const std::string& folder);

// The names of the firmware files in `folder`, in the order the system lists them: ordinary
// files whose names end in ".bin" in any letter case; a leading dot hides a file.
std::vector<std::string> firmwareFileNames(const std::string& folder);

// The lines of a description file, each followed by CR LF; CR LF, CR and LF all end a line.
// Empty when the file is missing or unreadable.
std::string descriptionFileText(const std::string& path);

// The files of `folder` named `name` + ".bin" in any letter case, as full paths.
std::vector<std::string> localFirmwareFiles(const std::string& folder, const std::string& name);

// Deletes every file `name` + ".bin" (any letter case) of `folder` and the ".txt" description
// beside each. False when there was no such file.
bool removeLocalFirmware(const std::string& folder, const std::string& name);

// The firmware files of `folder`: ordinary files (not folders, not hidden) whose names end in
// ".bin" in any letter case, sorted by character code (capitals before small letters).
// Empty when the folder cannot be read.
std::vector<std::string> listFirmwareFiles(const std::string& folder);

// The position of `name` in `names`, compared without regard to letter case; -1 when absent.
int findFirmwareFile(const std::vector<std::string>& names, const std::string& name);

// The companion description file of a firmware file: its name with the last four characters
// (".bin" in any case) replaced by ".txt".
std::string companionFileName(const std::string& firmwarePath);
