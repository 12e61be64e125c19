// The INI document: any file is read and written back.
#include "fuzzinput.h"
#include "settings/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile input(data, size);
  INIfile ini;
  ini.LoadFile(input.path());
  const std::string saved = scratchFile();
  if (!ini.SaveFile(saved)) return 0;
  ::unlink(saved.c_str());
  return 0;
}
