#pragma once

#include <ctime>
#include <string>

// The wall clock in the user's time zone, for what people read: the trace, the history,
// the names of backups.

// The local time now, broken down.
std::tm localNow();

// The local time now, "yyyy-mm-dd hh:mm:ss".
std::string localTimestamp();
