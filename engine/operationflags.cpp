/*
 * Routes a stop request to the running phase's cancel flag, remembering any non-SIGINT signal, and
 * reports which phase was asked.
 */
#include "engine/operationflags.h"

#include <csignal>

StopRequest requestStop(OperationFlags& flags, int signal) {
  if (signal != 0 && signal != SIGINT) flags.stopSignal = signal;
  if (flags.gProgramming) {
    flags.gCancelProgram = true;
    return StopRequest::Programming;
  }
  if (flags.gVerifying) {
    flags.gCancelVerify = true;
    return StopRequest::Verification;
  }
  return StopRequest::Nothing;
}
