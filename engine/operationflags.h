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

// What a stop signal asked of the operation under way.
enum class StopRequest { Nothing, Programming, Verification };

// Takes `signal` (SIGINT, SIGTERM or SIGHUP) as the frame's Cancel is taken: programming is to
// cancel at its next check, a verification or a read to stop before its next block. Ctrl+C is
// the user's own Cancel; SIGTERM and SIGHUP come from outside, and stopSignal keeps which.
StopRequest requestStop(OperationFlags& flags, int signal);
