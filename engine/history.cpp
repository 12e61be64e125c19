/*
 * Keeps the history file of a folder. Records are joined into " | "-separated lines and appended;
 * lines are read back without CR or blanks and split into fields again. Searches run from the
 * newest line backwards, either for a CSUM or for the last unfinished programming of a hand
 * control. durationText formats the time stored with each record.
 */
#include "engine/history.h"

#include <cerrno>
#include <fstream>

#include "platform/files.h"
#include "text/text.h"

std::string historyLine(const HistoryRecord& r) {
  return r.when + " | " + r.port + " | " + r.handControl + " | " + r.operation + " | " + r.outcome + " | " +
         r.duration;
}

FileResult appendHistory(const std::string& folder, const HistoryRecord& record) {
  // Without the check an empty folder would yield "/history.txt" at the filesystem root.
  if (folder.empty()) return {ENOENT};
  return appendLine(folder + "/" + kHistoryFile, historyLine(record));
}

bool repairHistory(const std::string& folder) { return cutUnfinishedLine(folder + "/" + kHistoryFile); }

std::vector<std::string> historyLines(const std::string& folder) {
  std::vector<std::string> lines;
  std::ifstream file(folder + "/" + kHistoryFile, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    // A trailing CR is dropped so CR LF lines compare like LF lines; empty lines are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string lastOperationOn(const std::string& folder, const std::string& csum) {
  if (csum.empty()) return {};
  // The match ignores case and is a substring test: csum "1a2b" finds "CSUM 1A2B" in either the
  // hand control or the operation field.
  const std::string wanted = "CSUM " + upperCase(csum);
  const std::vector<std::string> lines = historyLines(folder);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (upperCase(*line).find(wanted) != std::string::npos) return *line;
  }
  return {};
}

std::vector<std::string> historyFields(const std::string& line) {
  std::vector<std::string> fields;
  // Using <= keeps a trailing empty field: "a | " gives "a" and "", since start reaches 4 and find
  // then returns npos.
  for (size_t start = 0, end; start <= line.size(); start = end + 3) {
    end = line.find(" | ", start);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
  }
  return fields;
}

namespace {

// Whether the port field of a history line ("COM1 /dev/ttyUSB0", or a device alone) names one
// of `ports`.
bool onPort(const std::string& field, const std::vector<std::string>& ports) {
  // The port field is split on single spaces and each word must equal a port exactly; empty ports
  // never match.
  for (size_t start = 0, end; start < field.size(); start = end + 1) {
    end = field.find(' ', start);
    if (end == std::string::npos) end = field.size();
    const std::string name = field.substr(start, end - start);
    for (const std::string& port : ports) {
      if (!port.empty() && name == port) return true;
    }
  }
  return false;
}

}  // namespace

std::string unfinishedProgramming(const std::string& folder, const std::string& csum,
                                  const std::vector<std::string>& ports) {
  // With neither a CSUM nor a port there is nothing to identify the hand control by.
  if (folder.empty() || (csum.empty() && ports.empty())) return {};
  const std::string wanted = "CSUM " + upperCase(csum);
  // Stopped before the block of the CSUM was written, a hand control reports blank flash and
  // cannot tell its release: the last programming here is what left it so.
  const bool blank = upperCase(csum) == "FFFF";
  const std::vector<std::string> lines = historyLines(folder);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::vector<std::string> fields = historyFields(*line);
    if (fields.size() < 5) continue;
    // With no CSUM, lines are matched by port. With "FFFF", no line is skipped for its CSUM, so
    // the newest line with five fields is judged.
    if (csum.empty() ? !onPort(fields[1], ports)
                     : !blank && upperCase(*line).find(wanted) == std::string::npos)
      continue;
    const std::string& operation = fields[3];
    const std::string& outcome = fields[4];
    // A whole programming or an identical verification ends the search, and older lines are never
    // consulted.
    if (outcome == "Contents are Identical" || outcome == "Programming Complete") return {};
    // A read or a comparison changes nothing on the hand control: look further back.
    if (operation.rfind("program ", 0) != 0) continue;
    // From "yyyy-mm-dd hh:mm:ss", offset 11 for 5 characters gives "hh:mm"; a shorter field is
    // used whole.
    const std::string at = fields[0].size() >= 16 ? fields[0].substr(11, 5) : fields[0];
    if (outcome.find("differ") != std::string::npos)
      return "Firmware incomplete: after the last programming at " + at + ", " + outcome +
             ". Program it again.";
    return "Firmware incomplete: the last programming stopped at " + at + ". Program it again.";
  }
  return {};
}

std::string durationText(int64_t milliseconds) {
  // Milliseconds round to the nearest second: 59499 gives "59 s", but 59500 gives "1 min 0 s".
  const int64_t seconds = (milliseconds + 500) / 1000;
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  // From an hour up, seconds are dropped: 3723000 ms is 3723 s, which gives "1 h 02 min".
  const int64_t minutes = seconds / 60 % 60;
  return std::to_string(seconds / 3600) + " h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) +
         " min";
}
