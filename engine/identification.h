#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/programstate.h"

// A firmware as the version table names it by its CSUM word.
struct FirmwareRelease {
  std::string csum;    // 4 hex digits, upper case for a file, as sent for a hand control
  bool known = false;  // a row of the version table has this CSUM
  // The first such row's type name and version; "Unknown", 0, 0 when none has.
  std::string typeName = "Unknown";
  int16_t major = 0;
  int16_t minor = 0;
};

// Identifies `image` by its CSUM word through `versions`.
FirmwareRelease LookupFileVersion(const FirmwareImage& image, const VersionTable& versions);

// Asks the hand control for its status (then pings it, which also selects page 00 again) and
// identifies its CSUM through `versions`. Nothing when either exchange failed. The port must be
// open.
std::optional<FirmwareRelease> QueryHCVersion(HandControlLink& link, const VersionTable& versions);

// Sets the hand control's identity to "Unknown", 0, 0 and then, when a port is chosen and the
// hand control answers, to what QueryHCVersion found (gHCCsum even when the release is unknown).
// True when the hand control answered the status query (its release may still be unknown to the
// version table).
bool RefreshHCStatus(ProgramState& state);

// What the history says of the attached hand control's firmware when its last programming did
// not finish (unfinishedProgramming): by its CSUM once it answered; by the port when it did not,
// with why it may not answer. "" when nothing is known against it.
std::string unfinishedProgrammingOf(const ProgramState& state);

// The status report of file and hand control, lines ending in CR LF. Talks to nobody.
std::string GetStatusText(const ProgramState& state);
