/*
 * Maps the application's settings to and from the INI settings file. LoadSettings resets each
 * setting to its default, then copies the entries under the program's header into the settings and
 * the trace switch, and finally splits and traces the update location. SaveSettings builds a fresh
 * document of the header plus the keys not at their defaults.
 */
#include "settings/settingsfile.h"

#include "settings/inifile.h"
#include "settings/updatelocation.h"
#include "text/text.h"

namespace {

constexpr const char* kHeader = "[PYLORN]";

// Any other text counts as false, an empty value included; "true" in any letter case is true.
bool isTrue(const std::string& value) { return upperCase(value) == "TRUE"; }

}  // namespace

void LoadSettings(AppSettings& settings, TraceFile& trace, const std::string& fileName) {
  settings.gComPort.clear();
  // The default is set before reading, so a file without URL leaves gURL at the default and
  // SaveSettings leaves it out again.
  settings.gDefaultURL = DefaultURL();
  settings.gURL = settings.gDefaultURL;
  settings.gQueryVerify = false;
  settings.gBackupFirst = false;
  settings.gNightMode = false;
  settings.gRecordFile.clear();

  INIfile ini;
  ini.LoadFile(fileName);
  for (const INIline& entry : ini.lines()) {
    // Skips entries outside this header and the header line itself; keys arrive upper-cased from
    // ParseLine, so "ComPort" matches.
    if (entry.Group != kHeader || entry.Section == kHeader) continue;
    if (entry.Section == "COMPORT") {
      // The port is kept upper-cased: "com3" becomes "COM3".
      settings.gComPort = upperCase(entry.Value);
    } else if (entry.Section == "DEBUGFILTER10") {
      trace.SetDebugEnabled(isTrue(entry.Value));
    } else if (entry.Section == "URL") {
      settings.gURL = entry.Value;
    } else if (entry.Section == "QUERYVERIFY") {
      settings.gQueryVerify = isTrue(entry.Value);
    } else if (entry.Section == "BACKUPFIRST") {
      settings.gBackupFirst = isTrue(entry.Value);
    } else if (entry.Section == "NIGHTMODE") {
      settings.gNightMode = isTrue(entry.Value);
    } else if (entry.Section == "RECORD") {
      settings.gRecordFile = entry.Value;
    }
  }

  // Runs after the loop, so the split uses the last URL entry, or the default when there is none.
  SplitURL(settings.gURL, settings.DomainUser, settings.DomainPassword, settings.DomainName,
           settings.DomainPath, settings.DomainDir);
  // The password never reaches the trace: it may be sent along with a problem report.
  trace.DebugLog("gURL = " + maskedLocation(settings.gURL));
  trace.DebugLog("DomainUser = " + settings.DomainUser);
  trace.DebugLog("DomainPassword = " + std::string(settings.DomainPassword.empty() ? "" : "****"));
  trace.DebugLog("DomainName = " + settings.DomainName);
  trace.DebugLog("DomainPath = " + settings.DomainPath);
  trace.DebugLog("DomainDir = " + settings.DomainDir);
}

FileResult SaveSettings(const AppSettings& settings, const TraceFile& trace, const std::string& fileName) {
  INIfile ini;
  INIlines& lines = ini.lines();
  // An entry with no key is written as the bare header line.
  lines.Add(kHeader);
  // Written even when empty, as "COMport=".
  lines.Add(kHeader, "COMport", settings.gComPort);
  if (trace.IsDebugEnabled()) lines.Add(kHeader, "DebugFilter10", "True");
  if (settings.gURL != settings.gDefaultURL) lines.Add(kHeader, "URL", settings.gURL);
  if (settings.gQueryVerify) lines.Add(kHeader, "QUERYVERIFY", "True");
  if (settings.gBackupFirst) lines.Add(kHeader, "BACKUPFIRST", "True");
  // Written only when on, so the day look leaves the file as it always was.
  if (settings.gNightMode) lines.Add(kHeader, "NIGHTMODE", "True");
  // A recording is asked for by hand, for one problem; kept while set, never added.
  if (!settings.gRecordFile.empty()) lines.Add(kHeader, "RECORD", settings.gRecordFile);
  return ini.SaveFile(fileName);
}
