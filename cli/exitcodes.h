#pragma once

// What pylorn-cli tells a script through its exit status.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailed = 1,         // verification found differences or was stopped, or programming failed
  kExitBadInput = 2,       // bad usage, or a firmware file that is missing, the wrong size or invalid
  kExitNoHandControl = 3,  // the port cannot be opened or the hand control does not answer
  kExitNoServer = 4,       // the update server cannot be reached or sent nothing usable
  kExitLocalFile = 5,      // a file in the program's folder (or the one asked for) could not be written
};
