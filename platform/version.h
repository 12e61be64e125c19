#pragma once

#include <string>

// The program's own version, compiled in from the build's project version.
struct ProgramVersion {
  int major;
  int minor;
  int revision;
};

ProgramVersion programVersion();
