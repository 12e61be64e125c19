#pragma once

#include <string>

// The program's folder: where firmware files, downloads, the settings file and the version table
// live. The executable's folder when it is writable and not an installation's bin/ folder,
// otherwise $XDG_DATA_HOME/Pylorn (default ~/.local/share/Pylorn), created on first use.
// Without a trailing "/".
std::string programFolder();

// The installation's data folder (<prefix>/share/pylorn) when the program runs from <prefix>/bin
// of an installation; "" for a build tree or a portable copy.
std::string installedDataFolder();

// The executable's own file name ("Pylorn") and its full path.
std::string executableName();
std::string executablePath();

// The base name used for the settings file, the version table and message-box titles.
inline const char* programBaseName() { return "Pylorn"; }

// The choice programFolder() makes, for a given executable folder and environment: the
// executable's folder when it is writable; otherwise <xdgDataHome>/Pylorn when xdgDataHome is an
// absolute path, else <home>/.local/share/Pylorn. The fallback folder is created when missing
// (failure to create it is left to the first file operation to meet).
std::string chooseProgramFolder(const std::string& executableFolder, const char* xdgDataHome,
                                const char* home);
