#pragma once

#include <string>

// The program's own version, compiled in from the build's project version.
struct ProgramVersion {
  int major;
  int minor;
  int revision;
};

ProgramVersion programVersion();

// The product's name, whatever its executable is called.
inline constexpr const char* kProductName = "Pylorn";

// What `--version` prints: "Pylorn 1.0.0".
std::string versionLine();
