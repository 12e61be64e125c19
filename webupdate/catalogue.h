#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "settings/appsettings.h"
#include "settings/versiontable.h"

class HTTPClass;

// One firmware file known to the web updates window: from the catalogue, from disk, or both.
struct WebFileEntry {
  std::string Name;         // file name without ".bin"
  std::string Ext;          // last 3 characters of the file name, normally "bin"
  std::string Date;         // "yyyy-mm-dd"
  int32_t Size = 0;         // bytes
  std::string Description;  // each line followed by CR LF
  bool Local = false;       // a copy is in the program's folder
  bool Online = false;      // the catalogue offers it for download

  bool operator==(const WebFileEntry&) const = default;
};

// One file of the program itself, as the catalogue lists it.
struct ProgramFileEntry {
  std::string Name;      // as the program's folder holds it
  std::string TempName;  // "$" + Name: where a download waits until the update script renames it
  int32_t Size = 0;      // bytes
  std::string Stamp;     // "major.minor.revision" for the executable, "yyyy-mm-dd" otherwise
  bool Update = false;   // set by the program update check

  bool operator==(const ProgramFileEntry&) const = default;
};

// What one catalogue text says: both lists in catalogue order and the version rows of its "@"
// lines ("A" and "I" alike).
struct Catalogue {
  std::vector<WebFileEntry> webFiles;
  std::vector<ProgramFileEntry> programFiles;
  std::vector<VersionRow> versions;
  // The entry lines that were not used, each followed by why in brackets:
  // "$Pylorn,1.2.0 (a program line needs a name, a version or date and a size)", and the
  // entries that would replace the program's own files:
  // "history.bin (it would replace the program's own history.txt)".
  std::vector<std::string> skipped;
};

// True when `name` is a bare file name that is safe to put in a path, a URL and a quoted shell
// or batch line: not empty, not "." or "..", no "/" or "\", no "..", no control character, no
// double quote and none of the characters a shell or batch interpreter gives a meaning to.
bool isPlainFileName(std::string_view name);

// Reads a catalogue text (CR LF lines of "$" program files, "@" firmware releases and
// description lines). Lines that cannot be used safely are skipped with their description
// lines: a "$" line with fewer than 3 fields, an "@" line whose file name is shorter than 4
// characters, and either kind whose file name is not a plain file name. A text that is no
// catalogue gives empty lists.
Catalogue parseCatalogue(std::string_view text);

// The largest catalogue accepted: a few MB, far above any real one.
constexpr size_t kCatalogueLimit = 4 * 1024 * 1024;

// Why a text that arrived whole is still no catalogue to act on, in words ("" when it is one):
// binary data, a web page, a text without a single "$" or "@" line, or one whose last "$" or "@"
// line has no line end and lacks fields, or is an "@" line ending in an empty field (it was cut
// off, whatever the announced length said).
std::string catalogueProblem(std::string_view text);

// How a catalogue load ended beyond its lists: why the text was refused (a whole answer that
// is no catalogue, catalogueProblem()), and whether the version file was written.
struct CatalogueLoad {
  std::string refused;
  FileResult saved;
};

// Fetches the catalogue from the configured update location through `HTTP` and returns its
// lists, or nothing when it did not arrive whole (an error status, a broken or too slow
// transfer, a body over kCatalogueLimit; HTTP.LastFailure() says which, and HTTP has shown its
// own message when the server could not be reached) or is no catalogue (load.refused says why). When a whole
// text holds version rows they replace `table` and are saved to `versionFile`; otherwise table and file stay
// as they were, so a failed download or a page that is no catalogue never loses the identification data.
// load.saved says whether the version file was written (ok() also when there was nothing to
// write); when it was not, `table` keeps its old rows too.
std::optional<Catalogue> LoadCatalogue(HTTPClass& HTTP, const AppSettings& settings, VersionTable& table,
                                       const std::string& versionFile, CatalogueLoad& load);

// Drops the entries that would replace the program's own files in `folder` (platform/ownfiles.h):
// a firmware entry whose file or description is one of them, or that is named ".txt" (its
// description would overwrite it); a program file other than the executables. Each dropped
// entry is named in catalogue.skipped.
void refuseOwnFiles(Catalogue& catalogue, const std::string& folder);
