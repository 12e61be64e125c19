#pragma once

#include "engine/operationflags.h"
#include "engine/operationreport.h"

class FirmwareImage;
class HandControlLink;
struct ProgressDisplay;

// What programming, verification and read-back work with: the line to the hand control, the
// image they write or compare, the requests of the frame's Cancel button, the progress display
// and the report of what the comparison found. Every member refers into the program's state, so
// a job is passed by value and lives no longer than the operation.
struct FlashJob {
  HandControlLink& link;
  const FirmwareImage& image;
  OperationFlags& flags;
  ProgressDisplay& progress;
  VerificationReport& report;
};
