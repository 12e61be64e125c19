/*
 * Merges the firmware files found in a folder into the catalogue's entries, orders the entries by
 * name, and dates a file from a "yyyy-mm-dd" text. ScanLocalFiles marks catalogue entries that
 * already have a copy on disk and appends the other files as local-only entries, which take their
 * description from a ".txt" file beside them. SortFileEntries then orders the combined list, and
 * Touch stands apart from both.
 */
#include "webupdate/firmwarefiles.h"

#include <filesystem>
#include <system_error>

#include "firmwarefolder/firmwarefolder.h"
#include "platform/filetimes.h"
#include "text/numbers.h"
#include "text/text.h"

namespace fs = std::filesystem;

void ScanLocalFiles(std::vector<WebFileEntry>& entries, const std::string& folder) {
  for (const std::string& path : firmwareFilePaths(folder)) {
    const std::string fileName = fs::path(path).filename().string();
    // Cuts the last four characters whatever their letter case, so "A.BIN" gives "A".
    const std::string base = fileName.substr(0, fileName.size() - 4);  // without ".bin"
    bool matched = false;
    for (WebFileEntry& entry : entries) {
      // Only the first entry with that name is marked; a catalogue "Alpha" matches "alpha.bin".
      if (sameIgnoringCase(entry.Name, base)) {
        entry.Local = true;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    WebFileEntry entry;
    entry.Name = base;
    entry.Date = localModifiedDate(path);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // A size that cannot be read shows as 0 instead of dropping the file.
    entry.Size = error ? 0 : static_cast<int32_t>(size);
    entry.Local = true;
    entries.push_back(std::move(entry));
  }
  // Entries offered online keep the catalogue's description.
  for (WebFileEntry& entry : entries) {
    if (entry.Local && !entry.Online)
      entry.Description += descriptionFileText(folder + "/" + entry.Name + ".txt");
  }
}

void SortFileEntries(std::vector<WebFileEntry>& entries) {
  // 1-based positions as the sort was written; std::string compares unsigned character codes.
  const int count = static_cast<int>(entries.size());
  auto name = [&entries](int position) -> const std::string& { return entries[position - 1].Name; };
  // Gaps halve each pass: 5 entries sort with gap 2, then gap 1.
  for (int gap = count / 2; gap >= 1; gap /= 2) {
    for (int i = gap + 1; i <= count; ++i) {
      for (int j = i - gap; j >= 1 && name(j) > name(j + gap); j -= gap)
        std::swap(entries[j - 1], entries[j + gap - 1]);
    }
  }
}

bool Touch(const std::string& path, const std::string& date) {
  // "yyyy-mm-dd": three numbers read by the program's one rule, each after its separator.
  const size_t first = date.find('-');
  const size_t second = first == std::string::npos ? std::string::npos : date.find('-', first + 1);
  // Two dashes are needed: "12-3" gives false.
  if (second == std::string::npos) return false;
  const int64_t year = LeadingNumber(std::string_view(date).substr(0, first));
  const int64_t month = LeadingNumber(std::string_view(date).substr(first + 1, second - first - 1));
  const int64_t day = LeadingNumber(std::string_view(date).substr(second + 1));
  // Only the year is checked here; month and day go on as read.
  if (year < 1 || year > 9999) return false;
  return setModifiedToLocalMidnight(path, static_cast<int>(year), static_cast<int>(month),
                                    static_cast<int>(day));
}
