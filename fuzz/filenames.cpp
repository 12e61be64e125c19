// File names from outside (the catalogue, the command line): a name called plain never leads
// out of the program's folder or means anything to a shell.
#include <string_view>

#include "webupdate/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (!isPlainFileName(name)) return 0;
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
      name.find('$') != std::string_view::npos || name.find('`') != std::string_view::npos)
    __builtin_trap();
  return 0;
}
