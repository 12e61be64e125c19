#pragma once

#include <string>

#include "engine/operationflags.h"
#include "settings/appsettings.h"
#include "settings/versiontable.h"

// The program-wide state of the updater: settings, version table, operation flags, the chosen
// firmware file, and (added by the engine) the image, the link and the hand control's identity.
// main() creates one and passes it by reference; every test starts from a fresh one.
struct Programmer {
  AppSettings settings;
  VersionTable versions;
  OperationFlags flags;
  std::string gFirmwareFile;  // the chosen firmware file's name, without folder
};
