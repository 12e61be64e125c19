// The update catalogue: any text gives lists whose names are safe to put on disk.
#include "webupdate/catalogue.h"

#include <string_view>

#include "platform/ownfiles.h"

namespace {

// A name that stays in the program's folder and means nothing to a shell.
bool staysInTheFolder(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == '$' || c == '`' || c == '"' || c == '\'') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Catalogue catalogue = parseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string folder = "/nonexistent-pylorn-folder";
  refuseOwnFiles(catalogue, folder);
  for (const WebFileEntry& entry : catalogue.webFiles) {
    if (!staysInTheFolder(entry.Name + "." + entry.Ext)) __builtin_trap();
    if (!ownFileReplacedBy(folder, entry.Name + ".txt", OwnFileUse::Download).empty()) __builtin_trap();
  }
  for (const ProgramFileEntry& entry : catalogue.programFiles) {
    if (!isPlainFileName(entry.Name)) __builtin_trap();
    if (!ownFileReplacedBy(folder, entry.Name, OwnFileUse::ProgramUpdate).empty()) __builtin_trap();
  }
  return 0;
}
