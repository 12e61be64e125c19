#include "settings/appstartup.h"

#include "platform/files.h"
#include "platform/programfolder.h"
#include "settings/settingsfile.h"
#include "settings/versionfile.h"

std::string settingsFileName(const std::string& folder) { return folder + "/" + programBaseName() + ".ini"; }
std::string versionFileName(const std::string& folder) { return folder + "/" + programBaseName() + ".ver"; }

void AppStartup(AppSettings& settings, VersionTable& versions, TraceFile& trace, const std::string& folder) {
  // Firmware files and downloads are named relative to the program's folder from here on. A folder
  // that cannot be entered leaves the launch folder current; the files below use full names.
  changeCurrentFolder(folder);
  LoadSettings(settings, trace, settingsFileName(folder));
  LoadVersions(versions, versionFileName(folder));
}

void AppShutdown(const AppSettings& settings, const TraceFile& trace,
                 const std::function<void()>& closeCommPort, const std::string& folder) {
  // A settings file that cannot be written keeps its old content; the program ends anyway, as it
  // always has, without a word.
  static_cast<void>(SaveSettings(settings, trace, settingsFileName(folder)));
  if (!settings.gComPort.empty() && closeCommPort) closeCommPort();
}

void AppStartup(AppSettings& settings, VersionTable& versions, TraceFile& trace) {
  AppStartup(settings, versions, trace, programFolder());
}

void AppShutdown(const AppSettings& settings, const TraceFile& trace,
                 const std::function<void()>& closeCommPort) {
  AppShutdown(settings, trace, closeCommPort, programFolder());
}
