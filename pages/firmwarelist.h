#pragma once

#include <string>
#include <vector>

#include "engine/firmwareimage.h"

// The firmware page's rules for files, without widgets: which files the list offers, where a
// file's description lives and what the description box shows.

// The firmware files of `folder`: ordinary files (not folders, not hidden) whose names end in
// ".bin" in any letter case, sorted by character code (capitals before small letters).
// Empty when the folder cannot be read.
std::vector<std::string> listFirmwareFiles(const std::string& folder);

// The position of `name` in `names`, compared without regard to letter case; -1 when absent.
int findFirmwareFile(const std::vector<std::string>& names, const std::string& name);

// The companion description file of a firmware file: its name with the last four characters
// (".bin" in any case) replaced by ".txt".
std::string companionFileName(const std::string& firmwarePath);

// The message the page shows for a load result; empty for a loaded file.
std::string firmwareLoadMessage(LoadFirmwareResult code);

// What the description box shows for a selected file: the load message and an empty line when
// the file was refused, then the lines of its companion file when there is one.
std::string firmwareDescription(LoadFirmwareResult code, const std::string& firmwarePath);
