#include "webupdate/catalogue.h"

#include <algorithm>
#include <limits>

#include "platform/ownfiles.h"
#include "settings/versionfile.h"
#include "text/numbers.h"
#include "text/text.h"
#include "webupdate/httpclass.h"

namespace {

// Characters that mean something to /bin/sh or to the Windows command interpreter (or, for ":",
// to Windows paths). A catalogue name reaches both through the self-update script.
constexpr std::string_view kShellCharacters = "$`&|;<>()^%!*?[]{}~#':=";

std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
    pieces.emplace_back(text.substr(start, at - start));
  pieces.emplace_back(text.substr(start));
  return pieces;
}

int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool isControlCharacter(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

constexpr char kNotPlain[] = "not a plain file name";

// A "$" line; why it must be skipped, or nullptr.
const char* readProgramLine(std::string_view line, std::vector<ProgramFileEntry>& programFiles) {
  const std::vector<std::string> fields = splitAt(line, ",");
  if (fields.size() < 3) return "a program line needs a name, a version or date and a size";
  ProgramFileEntry entry;
  entry.Name = trimSpaces(std::string_view(fields[0]).substr(1));
  if (!isPlainFileName(entry.Name)) return kNotPlain;
  entry.TempName = "$" + entry.Name;
  entry.Stamp = trimSpaces(fields[1]);
  entry.Size = clampToInt32(LeadingNumber(fields[2]));
  programFiles.push_back(std::move(entry));
  return nullptr;
}

// An "@" line; why it must be skipped, or nullptr.
const char* readFirmwareLine(std::string_view line, Catalogue& catalogue) {
  std::vector<std::string> fields = splitAt(line, ",");
  fields.resize(std::max<size_t>(fields.size(), 8));
  const std::string file(trimSpaces(std::string_view(fields[0]).substr(1)));
  // Only a field of exactly "A" or "a" offers the file; " A" does not.
  const bool offered = fields[3] == "A" || fields[3] == "a";
  // The name only matters where it reaches the disk: a release that is never downloaded is
  // known by its CSUM whatever its file is called.
  if (offered && (file.size() < 4 || !isPlainFileName(file))) return kNotPlain;
  VersionRow row;
  // One character, built as such: assigning the literal trips GCC 12's -Wrestrict at -O3.
  row.Flag = std::string(1, offered ? 'A' : 'I');
  row.TypeName = fields[4];
  row.Csum = fields[5];
  row.Major = clampToInt16(LeadingNumber(fields[6]));
  row.Minor = clampToInt16(LeadingNumber(fields[7]));
  catalogue.versions.push_back(std::move(row));

  if (offered) {
    WebFileEntry entry;
    entry.Name = file.substr(0, file.size() - 4);
    entry.Ext = file.substr(file.size() - 3);
    entry.Date = trimSpaces(fields[1]);
    entry.Size = clampToInt32(LeadingNumber(fields[2]));
    entry.Online = true;
    catalogue.webFiles.push_back(std::move(entry));
  }
  return nullptr;
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c == '"' || isControlCharacter(c)) return false;
    if (kShellCharacters.find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

Catalogue parseCatalogue(std::string_view text) {
  Catalogue catalogue;
  // Description lines belong to the entry line above them; those of a skipped line go with it.
  bool skipping = false;
  // Lines end in CR LF; a catalogue whose line ends were turned into LF on its way reads the
  // same instead of collapsing into one line of nonsense fields.
  for (std::string_view raw : splitAt(text, "\n")) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = trimSpaces(raw);
    const bool entryLine = !line.empty() && (line.front() == '$' || line.front() == '@');
    if (entryLine) {
      const char* why = line.front() == '$' ? readProgramLine(line, catalogue.programFiles)
                                            : readFirmwareLine(line, catalogue);
      skipping = why != nullptr;
      if (skipping) catalogue.skipped.push_back(std::string(line) + " (" + why + ")");
    } else if (!skipping && !catalogue.webFiles.empty()) {
      catalogue.webFiles.back().Description.append(line).append("\r\n");
    }
  }
  return catalogue;
}

namespace {

// What writing firmware entry `entry` (its file and its description) would replace; "" when
// nothing of the program's own.
std::string replacedByFirmware(const WebFileEntry& entry, const std::string& folder) {
  const std::string file = entry.Name + "." + entry.Ext;
  // A firmware file named ".txt" would be overwritten by its own description.
  if (sameIgnoringCase(entry.Ext, "txt")) return "its own description " + file;
  std::string replaced = ownFileReplacedBy(folder, file, OwnFileUse::Download);
  if (replaced.empty()) replaced = ownFileReplacedBy(folder, entry.Name + ".txt", OwnFileUse::Download);
  return replaced;
}

}  // namespace

void refuseOwnFiles(Catalogue& catalogue, const std::string& folder) {
  std::erase_if(catalogue.programFiles, [&](const ProgramFileEntry& entry) {
    const std::string replaced = ownFileReplacedBy(folder, entry.Name, OwnFileUse::ProgramUpdate);
    if (!replaced.empty()) catalogue.skipped.push_back(entry.Name + " (" + ownFileRefusal(replaced) + ")");
    return !replaced.empty();
  });
  std::erase_if(catalogue.webFiles, [&](const WebFileEntry& entry) {
    const std::string replaced = replacedByFirmware(entry, folder);
    if (!replaced.empty())
      catalogue.skipped.push_back(entry.Name + "." + entry.Ext + " (" + ownFileRefusal(replaced) + ")");
    return !replaced.empty();
  });
}

std::string catalogueProblem(std::string_view text) {
  // A text may carry a stray control character in a description; compressed or binary data
  // holds zero bytes and control bytes everywhere.
  size_t controls = 0;
  for (unsigned char c : text) {
    if (c == 0) return "it is binary data, not a list of updates";
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') ++controls;
  }
  if (controls * 20 > text.size()) return "it is binary data, not a list of updates";
  const std::string start = upperCase(std::string(trimSpaces(text.substr(0, 512))));
  if (start.rfind("<!DOCTYPE", 0) == 0 || start.rfind("<HTML", 0) == 0 ||
      start.find("<HTML") != std::string::npos)
    return "it is a web page, not a list of updates";
  bool entries = false;
  std::string_view last;
  const std::vector<std::string> lines = splitAt(text, "\n");
  for (std::string_view line : lines) {
    last = trimSpaces(line);
    entries = entries || (!last.empty() && (last.front() == '$' || last.front() == '@'));
  }
  if (!entries) return "it lists no firmware and no program file";
  // splitAt leaves the text after the last line end as the last piece. Catalogues need not end
  // with a line end, but a "$" or "@" line there that lacks fields, or whose last field is
  // empty, was cut off on its way.
  if (!last.empty() && (last.front() == '$' || last.front() == '@')) {
    const std::vector<std::string> fields = splitAt(last, ",");
    const size_t needed = last.front() == '$' ? 3 : 8;
    // A program line may leave its size empty (no size given); a firmware line's last field is
    // its minor version, never empty.
    const bool emptyEnd = last.front() == '@' && trimSpaces(fields.back()).empty();
    if (fields.size() < needed || emptyEnd) return "its last line was cut off";
  }
  return {};
}

std::optional<Catalogue> LoadCatalogue(HTTPClass& HTTP, const AppSettings& settings, VersionTable& table,
                                       const std::string& versionFile, CatalogueLoad& load) {
  load = {};
  FileResult& saved = load.saved;
  if (!HTTP.OpenHTTP(settings.DomainName, 80, settings.DomainUser, settings.DomainPassword)) return {};
  HTTP.setBodyLimit(kCatalogueLimit);
  const std::string text = HTTP.SendRequest(settings.DomainPath + settings.DomainDir, "GET", "", true);
  const bool whole = HTTP.LastResponseComplete();
  HTTP.CloseHTTP();
  // A cut-off catalogue or an error page must never replace the identification data.
  if (!whole) return {};
  load.refused = catalogueProblem(text);
  if (!load.refused.empty()) return {};

  Catalogue catalogue = parseCatalogue(text);
  if (!catalogue.versions.empty()) {
    VersionTable fresh;
    fresh.gVersions = catalogue.versions;
    // The table in memory and its file stay one: both new, or both old.
    saved = SaveVersions(fresh, versionFile);
    if (saved) table.gVersions = std::move(fresh.gVersions);
  }
  return catalogue;
}
