#pragma once

// What the engine is doing and what the user asked it to stop. The frame's Cancel handling
// sets the cancel requests; programming and verification poll and clear them.
struct OperationFlags {
  bool gProgramming = false;    // the write phase of programming runs
  bool gVerifying = false;      // a verification runs
  bool gCancelProgram = false;  // the user asked to cancel programming
  bool gCancelVerify = false;   // the user asked to stop verification
  int stopSignal = 0;           // the cancel came from this signal (SIGTERM ...), not from the user
};
