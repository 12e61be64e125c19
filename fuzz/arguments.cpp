// pylorn-cli's command line: any words (split at NUL bytes) are read or refused, never more.
#include "cli/arguments.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  const ParsedArguments parsed = parseArguments(args);
  if (parsed.ok() && !parsed.options.help && !parsed.options.version &&
      (parsed.options.retries < 0 || parsed.options.retries > 100))
    __builtin_trap();
  return 0;
}
