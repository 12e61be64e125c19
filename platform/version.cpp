/*
 * Builds the version from the build's compiled-in numbers, then writes it dotted after the product
 * name.
 */
#include "platform/version.h"

ProgramVersion programVersion() { return {PYLORN_VERSION_MAJOR, PYLORN_VERSION_MINOR, PYLORN_VERSION_PATCH}; }

std::string versionLine() {
  const ProgramVersion v = programVersion();
  return std::string(kProductName) + " " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.revision);
}
