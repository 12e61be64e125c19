// The settings file: any file is read into usable settings and written back.
#include "diag/tracefile.h"
#include "fuzzinput.h"
#include "settings/appsettings.h"
#include "settings/settingsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile input(data, size);
  AppSettings settings;
  TraceFile trace;
  LoadSettings(settings, trace, input.path());
  const std::string saved = scratchFile();
  if (!SaveSettings(settings, trace, saved)) return 0;
  ::unlink(saved.c_str());
  return 0;
}
