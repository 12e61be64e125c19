#pragma once

#include <cstdint>
#include <vector>

// How a pass over the blocks ended.
enum class VerifyEnd {
  NotRun,             // no comparison was made
  Completed,          // every selected block was compared (differences passed over included)
  CancelledByButton,  // the frame's Cancel button (gCancelVerify): "Verify cancelled by user"
  StoppedByUser,      // Cancel on a failed read, or No on a difference: "Verify Cancelled by User"
  LinkLost,           // the hand control's line went away
};

// How programming's write phase ended.
enum class WriteEnd {
  Written,          // every run was acknowledged
  NoResponse,       // the erase or a page select went unanswered: "No response from HC"
  CancelledByUser,  // the user confirmed the cancel question
  GaveUpRun,        // the user answered No to retrying an unacknowledged run
  LinkLost,         // the hand control's line went away
};

// What the last verification (or programming's verify phase) found, for callers that report
// more than the message boxes do (the program page, a command-line front end).
struct VerificationReport {
  VerifyEnd end = VerifyEnd::NotRun;
  int blocksCompared = 0;
  std::vector<uint32_t> differingBlocks;  // image addresses of the blocks found different

  // Every selected block was compared.
  bool completed() const { return end == VerifyEnd::Completed; }
};
