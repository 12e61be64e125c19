#pragma once

#include <string>

#include "diag/tracefile.h"
#include "platform/files.h"
#include "settings/appsettings.h"

// Reads the settings file (section "[PYLORN]", keys COMPORT, DEBUGFILTER10, URL, QUERYVERIFY and
// the program's own BACKUPFIRST, NIGHTMODE, RECORD, in any letter case) into `settings`, after resetting them
// to their defaults; the last occurrence of a key wins. DEBUGFILTER10 sets the trace switch. Splits the
// update location and writes six trace lines about it. A missing file leaves the defaults; nothing is
// reported.
void LoadSettings(AppSettings& settings, TraceFile& trace, const std::string& fileName);

// Rewrites the settings file in full: the header, COMport always, DebugFilter10 while tracing is
// on, URL when it differs from the default, QUERYVERIFY, BACKUPFIRST, NIGHTMODE and RECORD when set. On
// failure the old file is untouched and the result says why.
FileResult SaveSettings(const AppSettings& settings, const TraceFile& trace, const std::string& fileName);
