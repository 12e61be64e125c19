#pragma once

#include <string>

// The program's folder: where firmware files, downloads, the settings file and the version table
// live. The executable's folder when it is writable, otherwise $XDG_DATA_HOME/Pylorn (default
// ~/.local/share/Pylorn), created on first use. Without a trailing "/".
std::string programFolder();

// The executable's own file name ("Pylorn") and its full path.
std::string executableName();
std::string executablePath();

// The base name used for the settings file, the version table and message-box titles.
inline const char* programBaseName() { return "Pylorn"; }
