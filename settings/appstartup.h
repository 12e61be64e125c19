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
void AppShutdown(const AppSettings& settings, const TraceFile& trace,
                 const std::function<void()>& closeCommPort);

// The same steps for a given program folder (the two above use programFolder()).
void AppStartup(AppSettings& settings, VersionTable& versions, TraceFile& trace, const std::string& folder);
void AppShutdown(const AppSettings& settings, const TraceFile& trace,
                 const std::function<void()>& closeCommPort, const std::string& folder);

// The settings file and the version table file in `folder`: "<folder>/Pylorn.ini", ".ver".
std::string settingsFileName(const std::string& folder);
std::string versionFileName(const std::string& folder);
