#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// The operations done on hand controls, one line each in "history.txt" in the program's folder,
// so that a user can tell what was installed where, and when. Fields are separated by " | ":
//   2026-12-12 21:14:05 | COM1 /dev/ttyUSB0 | GT 4.06 CSUM 1A2B | program GT-410.bin GT 4.10
//   CSUM 3C4D | Programming Complete | 6 min 52 s
struct HistoryRecord {
  std::string when;         // local date and time, "yyyy-mm-dd hh:mm:ss"
  std::string port;         // COM name and device
  std::string handControl;  // the hand control before the operation: type, version, CSUM
  std::string operation;    // "program", "verify" or "read", with the file and its release
  std::string outcome;      // what the user was told
  std::string duration;     // "6 min 52 s"
};

constexpr const char* kHistoryFile = "history.txt";

std::string historyLine(const HistoryRecord& record);

// Appends the record to the history in `folder` in one checked write: whole, or not at all.
FileResult appendHistory(const std::string& folder, const HistoryRecord& record);

// Cuts off a last line that a crash or a full disk left without its line end, so the next
// record starts on a line of its own. False when the history could not be mended.
bool repairHistory(const std::string& folder);

// Every line of the history in `folder`, oldest first; none when there is no history.
std::vector<std::string> historyLines(const std::string& folder);

// The last line whose hand control or file carries `csum` (letter case aside); "" when none.
std::string lastOperationOn(const std::string& folder, const std::string& csum);

// The fields of a history line, in the order of HistoryRecord.
std::vector<std::string> historyFields(const std::string& line);

// The one rule for a hand control whose last programming did not finish, for the status report
// and the port's opening. The hand control is the one that reports `csum` (its CSUM before or
// after the programming, or "FFFF" for blank flash); one that did not answer (`csum` empty) is
// known only by its port, under any of `ports` (COM name, device). When its last programming
// stopped: "Firmware incomplete: the last programming stopped at 11:32. Program it again." (or,
// when it was written but blocks differ, says so). "" when its last programming or an identical
// verification came out whole, or nothing is known of it.
std::string unfinishedProgramming(const std::string& folder, const std::string& csum,
                                  const std::vector<std::string>& ports = {});

// Said of a hand control that did not answer after a programming that stopped: a run cut off in
// the middle leaves the bootloader waiting for the rest of its blocks, taking every command for
// them.
constexpr const char* kWaitsForTheRestOfARun =
    "It may still be in programming mode, waiting for the rest of a run: switch it off, start it in "
    "its programming mode again and program it again.";

// "6 min 52 s", "12 s", "1 h 02 min".
std::string durationText(int64_t milliseconds);
