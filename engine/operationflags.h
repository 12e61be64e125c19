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

// What a request to stop asked of the operation under way.
enum class StopRequest { Nothing, Programming, Verification };

// The cancel rule of every front end (the frame's Cancel or close box, Ctrl+C, a signal): while
// programming writes, the request goes to it (gCancelProgram), and it asks the user at its next
// check; while a verification or a read-back runs, it stops before its next block
// (gCancelVerify); otherwise nothing is set, and leaving is the caller's to decide. `signal` is
// the signal that asked (SIGTERM, SIGHUP), kept in stopSignal; 0 or SIGINT for the user's own
// Cancel.
StopRequest requestStop(OperationFlags& flags, int signal = 0);
