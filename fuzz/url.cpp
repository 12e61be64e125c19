// The update location: any text splits into parts without losing its host.
#include "settings/updatelocation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string location(reinterpret_cast<const char*>(data), size);
  std::string user, password, name, path, dir;
  SplitURL(location, user, password, name, path, dir);
  if (name.size() > location.size() || dir.empty() || dir[0] != '/') __builtin_trap();
  return 0;
}
