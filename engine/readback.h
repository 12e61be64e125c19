#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/flashjob.h"
#include "engine/operationreport.h"

class ProgressView;
struct VersionTable;

// Reads the hand control's firmware back into `image` (1 MB, file order): every block that
// programming covers (banks 0-7, blocks 0-255 and 384-511), each through the full
// verification's block read (a page select for the first block of a half, its time-out and
// attempts). Blocks 256-383 are never sent, so they stay blank (0xFF). A failed read asks
// "Error Reading Data at Bank: b, Block: k" with Retry and Cancel; the frame's Cancel button
// (gCancelVerify, as for a verification) stops before the next block; a lost line stops at once.
// When stopped it shows the stop message. Progress goes to `view` as "Reading Hand Control :
// n%". job.report.end says how it ended (Completed: `image` is whole).
// The port must be open and the hand control in its bootloader.
VerifyEnd ReadBackHC(FlashJob job, ProgressView& view, std::vector<uint8_t>& image);

// The name a backup of firmware `csum` read on `date` ("yyyy-mm-dd") gets in `folder`:
// "Backup-<CSUM>-<date>.bin", or with "-2", "-3" ... before ".bin" when that name is taken.
std::string backupFileName(const std::string& folder, const std::string& csum, const std::string& date);

// Saves a whole read-back `image` in `folder` as a backup that the firmware page lists like any
// other firmware: "Backup-<CSUM>-<date>.bin" and a description file beside it naming the release
// (through `versions`), the `port` it was read from and the time. Both are written atomically.
// The file's name, or "" when it could not be written.
std::string saveBackup(const std::string& folder, const std::string& port, const VersionTable& versions,
                       const std::vector<uint8_t>& image);
