#pragma once

#include "engine/operationflags.h"
#include "engine/operationreport.h"

class FirmwareImage;
class HandControlLink;
class Prompter;
struct ProgressDisplay;

// What programming, verification and read-back work with: the line to the hand control, the
// image they write or compare, the requests of the frame's Cancel button, the progress display,
// the report of what the comparison found, and the message boxes through which they ask the user
// about a failed run, a failed read or a difference. Every member refers into the program's state, so
// a job is passed by value and lives no longer than the operation.
struct FlashJob {
  HandControlLink& link;
  const FirmwareImage& image;
  OperationFlags& flags;
  ProgressDisplay& progress;
  VerificationReport& report;
  Prompter& prompter;
};
