#pragma once

#include <filesystem>
#include <vector>

// The entries of `folder` as far as they can be read: an entry that vanishes while it is listed
// (a process that ends, a device unplugged) ends or shortens the list and never throws. Empty
// when the folder cannot be read.
std::vector<std::filesystem::path> folderEntries(const std::filesystem::path& folder);
