#pragma once

#include <functional>
#include <string>

#include "diag/tracefile.h"
#include "settings/appsettings.h"
#include "settings/versiontable.h"

// Start-up: the program's folder becomes the current folder, then the settings file and the
// firmware version table are read from it.
void AppStartup(AppSettings& settings, VersionTable& versions, TraceFile& trace);

// Shutdown: the settings file is rewritten, then `closeCommPort` runs (once the link exists).
void AppShutdown(const AppSettings& settings, const TraceFile& trace, const std::function<void()>& closeCommPort);
