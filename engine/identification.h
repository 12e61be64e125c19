#pragma once

#include <cstdint>
#include <string>

#include "engine/programstate.h"

// Identifies the loaded image: sets gFileCsum from its CSUM word and returns true with the type
// name and version of the first version-table row with that CSUM; false with "Unknown", 0, 0.
bool LookupFileVersion(ProgramState& programmer, std::string& typeName, int16_t& major, int16_t& minor);

// Asks the hand control for its status (then pings it, which also selects page 00 again) and
// looks its CSUM up in the version table. True when both exchanges succeeded and the CSUM is
// known; gHCCsum is set whenever both succeeded. The port must be open.
bool QueryHCVersion(ProgramState& programmer, std::string& typeName, int16_t& major, int16_t& minor);

// Sets the hand control's identity to "Unknown", 0, 0 and then, when a port is chosen and the
// hand control is identified, to what QueryHCVersion found. True when the hand control
// answered the status query (its release may still be unknown to the version table).
bool RefreshHCStatus(ProgramState& programmer);

// The status report of file and hand control, lines ending in CR LF. Talks to nobody.
std::string GetStatusText(ProgramState& programmer);
