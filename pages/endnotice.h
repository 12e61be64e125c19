#pragma once

#include <cstdint>
#include <string>

#include "engine/operationcontrol.h"

// Operations that take longer than this are left to run on their own: the user has likely
// turned away from the screen by the time they end.
inline constexpr int64_t kLongOperationMs = 60'000;

// Whether the end of `result` is worth a desktop notification: a long operation, and the
// program's window not in front (where it is, the page itself says it).
inline bool worthADesktopNotice(const OperationResult& result, bool windowActive) {
  return !windowActive && result.durationMs > kLongOperationMs;
}

// What the last operation came to, for the line under the program page's bar and the desktop
// notification; `at` is the time it ended ("21:14").
std::string resultLine(const OperationResult& result, const std::string& at);
