#pragma once

#include <string>

#include "engine/operationflags.h"

// What the user is told when `signal` (SIGINT, SIGTERM, SIGHUP) asks the operation under way to
// stop (`request`, from requestStop): the signal by its name, what stops and when, and for
// Ctrl+C during programming, how to end at once. `reading`: the operation reads the firmware
// back rather than compares it. "" when nothing was under way.
std::string stopNotice(int signal, StopRequest request, bool reading = false);
