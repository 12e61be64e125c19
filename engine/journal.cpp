#include "engine/journal.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/ownfiles.h"
#include "platform/process.h"
#include "text/numbers.h"

namespace {

std::string journalPath(const std::string& folder) { return folder + "/" + kJournalFile; }

// A journal holds the process id on its first line and the history line on its second.
bool readJournal(const std::string& folder, long& pid, std::string& line) {
  std::ifstream file(journalPath(folder), std::ios::binary);
  std::string first;
  if (!std::getline(file, first) || !std::getline(file, line)) return false;
  pid = static_cast<long>(LeadingNumber(first));
  return true;
}

}  // namespace

FileResult beginFlashOperation(const std::string& folder, const HistoryRecord& record) {
  HistoryRecord started = record;
  started.outcome = kUnfinishedOutcome;
  started.duration = "-";
  return writeFileAtomically(journalPath(folder),
                             std::to_string(currentProcessId()) + "\n" + historyLine(started) + "\n");
}

void endFlashOperation(const std::string& folder) { removeFile(journalPath(folder)); }

std::string takeUnfinishedOperation(const std::string& folder) {
  long pid = 0;
  std::string line;
  if (!readJournal(folder, pid, line)) {
    removeFile(journalPath(folder));  // an empty or cut journal says nothing
    return {};
  }
  // A journal of a process that still runs (a second program in the same folder) is its own.
  if (pid != currentProcessId() && processRunning(static_cast<int>(pid))) return {};
  const std::vector<std::string> parts = historyFields(line);
  if (parts.size() < 4) return {};
  if (appendLine(folder + "/" + kHistoryFile, line)) endFlashOperation(folder);
  return "The last operation on " + parts[1] + " did not finish: " + parts[3] + ", started " + parts[0] +
         ", on a hand control with " + parts[2] +
         ".\r\n\r\nThe program ended during it. The hand control's firmware is incomplete: start it in its "
         "programming mode and program it again.";
}
