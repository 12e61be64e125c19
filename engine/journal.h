#pragma once

#include <string>

#include "engine/history.h"
#include "platform/files.h"

// The journal of the operation on the flash under way ("journal.txt" in the program's folder):
// written before programming touches the flash and removed once its history line is written.
// A program that is killed outright (SIGKILL, a power cut) leaves it behind, and the next start
// of the window or the command line learns from it that the hand control was left half
// programmed.

// Records that `record` (its port, hand control and operation; its outcome is not known yet)
// starts now in `folder`, for this process.
FileResult beginFlashOperation(const std::string& folder, const HistoryRecord& record);
// The operation ended and its history line is written: the journal goes.
void endFlashOperation(const std::string& folder);

// What a start says about a journal left by a process that no longer runs: the history gets
// the line of the unfinished operation, the journal goes, and the result is the message for the
// user, naming the port, the hand control and the operation ("" when there was none).
std::string takeUnfinishedOperation(const std::string& folder);

// The outcome recorded for an operation cut off by the program's end.
constexpr const char* kUnfinishedOutcome = "Did not finish: the program ended during it; program it again";
