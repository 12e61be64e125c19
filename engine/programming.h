#pragma once

#include "engine/flashjob.h"
#include "engine/operationreport.h"

class ProgressView;

// What the user is told when a run is given up (the retry question answered No): the hand control
// stopped acknowledging, what to look at, and, after it, that its firmware is incomplete.
inline constexpr const char* kRunNotAcknowledgedMessage =
    "The hand control stopped acknowledging the blocks sent to it.\r\n\r\n"
    "Check that it is switched on and that its cable is plugged in, then program it again.";

// Writes job.image into the hand control's flash: erases it ("@@5", up to 20 s), then for each
// bank selects the low page and sends every run of consecutive non-blank blocks among blocks
// 0-255 with one "@@2" command (offset, count; 256 blocks count as 00) followed by the raw blocks
// and awaits "#" within 5000 ms, then the same for blocks 384-511 on the high page. Blocks
// 256-383 are never sent. An unacknowledged run asks whether to retry it (Yes sends the whole run
// again). A cancel request (gCancelProgram, set by the frame's Cancel button) is honoured between
// runs, before each attempt and before the high page's select, after the user confirmed;
// declining restores the button through `view`. After the write phase it compares block sums as
// FastVerifyHC does and shows "Programming Complete : 100%".
//
// True when the image was written and the verify phase ran to its end or was stopped by the
// user (the flash has been written either way; job.report says what the comparison found).
// False when the hand control did not answer ("No response from HC"), the user gave up a failing
// run (kRunNotAcknowledgedMessage and that the firmware is incomplete), or the user cancelled
// programming ("Programming cancelled by user"). gProgramming is
// cleared and gVerifying set when the write phase ends; the caller resets both afterwards. The
// port must be open and the image loaded. A lost line ends it at once, without a retry question,
// with one message naming the cause.
bool ProgramHC(FlashJob job, ProgressView& view);

// ProgramHC, telling how the write phase ended (Written: ProgramHC's true).
WriteEnd programHandControl(FlashJob job, ProgressView& view);
