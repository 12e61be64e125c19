#pragma once

#include <string>
#include <vector>

// What the window program does with its command line before any window exists: --help and
// --version print and end, without a display; everything else (Qt's own options, a file) is
// left to the window.
enum class StartAction { OpenWindow, PrintHelp, PrintVersion };

// `args` without the program's own name; the first of -h/--help or -V/--version decides.
StartAction startActionFor(const std::vector<std::string>& args);

// The text Pylorn --help prints.
std::string windowUsageText();
