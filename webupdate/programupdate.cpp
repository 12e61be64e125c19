/*
 * Decides which of the catalogue's program files are newer than the running program or the files
 * in the folder, and words the question that offers them. Executables are compared by the version
 * read from their Stamp, and other files by date text. CheckProgramUpdates sets the Update marks,
 * and programUpdateOffer lists only the marked files.
 */
#include "webupdate/programupdate.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "platform/files.h"
#include "platform/filetimes.h"
#include "platform/process.h"
#include "text/numbers.h"
#include "text/text.h"

namespace {

// Reads the number from `start` up to the next dot and moves `start` past that dot. After the last
// part `start` exceeds the size, so any later part gives 0: "2.10" yields 2, then 10, then 0.
int versionPart(const std::string& stamp, size_t& start) {
  if (start > stamp.size()) return 0;
  size_t end = stamp.find('.', start);
  if (end == std::string::npos) end = stamp.size();
  const int64_t value = LeadingNumber(std::string_view(stamp).substr(start, end - start));
  start = end + 1;
  // The 64-bit value is clamped so that an overlong part cannot wrap in the int conversion.
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool isProgramExecutable(const std::string& name, const std::string& ownName) {
  if (updateScriptKind() == UpdateScriptKind::Batch) {
    // Under a batch file any ".exe" name counts, but the own name must match in letter case
    // exactly; under a shell an empty ownName matches nothing.
    return endsWithIgnoringCase(name, ".exe") || (!ownName.empty() && name == ownName);
  }
  return !ownName.empty() && sameIgnoringCase(name, ownName);
}

bool isForeignExecutable(const std::string& name, const std::string& ownName) {
  return updateScriptKind() == UpdateScriptKind::Shell && endsWithIgnoringCase(name, ".exe") &&
         !isProgramExecutable(name, ownName);
}

ProgramVersion stampVersion(const std::string& stamp) {
  size_t start = 0;
  const int major = versionPart(stamp, start);
  const int minor = versionPart(stamp, start);
  const int revision = versionPart(stamp, start);
  return {major, minor, revision};
}

bool CheckProgramUpdates(std::vector<ProgramFileEntry>& files, const std::string& folder,
                         ProgramVersion running, const std::string& ownName) {
  bool any = false;
  for (ProgramFileEntry& file : files) {
    // The marks are cleared first, so a repeated check keeps none from an earlier run.
    file.Update = false;
    if (isForeignExecutable(file.Name, ownName)) continue;
    if (isProgramExecutable(file.Name, ownName)) {
      const ProgramVersion offered = stampVersion(file.Stamp);
      // The versions compare part by part as numbers: offered 1.10.0 beats running 1.9.5, which a
      // text comparison would not.
      file.Update = std::tie(offered.major, offered.minor, offered.revision) >
                    std::tie(running.major, running.minor, running.revision);
    } else {
      const std::string path = folder + "/" + file.Name;
      file.Update = !FileExists(path) || file.Stamp > localModifiedDate(path);
    }
    any = any || file.Update;
  }
  return any;
}

std::string programUpdateOffer(const std::vector<ProgramFileEntry>& files, const std::string& ownName) {
  std::string text = "A newer version of this program is available.\r\n\r\n";
  for (const ProgramFileEntry& file : files) {
    if (!file.Update) continue;
    const bool versioned = isProgramExecutable(file.Name, ownName) || endsWithIgnoringCase(file.Name, ".dll");
    // "  v" and three spaces have the same width, so every Stamp starts in one column.
    text += file.Name + (versioned ? "  v" : "   ") + file.Stamp + "\r\n";
  }
  return text + "\r\nDo you wish to download and install?";
}
