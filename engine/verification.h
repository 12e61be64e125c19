#pragma once

#include "engine/flashjob.h"
#include "engine/operationreport.h"

class ProgressView;

// How hard a verification looks: the hand control's one-byte sum of each block ("@@8"), or the
// whole block read back ("@@6").
enum class VerifyStrength { Fast, Full };

// The comparison shared by both verifications and by programming's verify phase. For bank 0 to 7,
// low half (blocks 0-255) then high half (384-511): every block of bank 0, the non-blank blocks of
// banks 1-7, each read from the hand control (the first of a half after a page select) and
// compared with job.image. Checks gCancelVerify before and after the blank test of each block. A
// failed read asks Retry/Cancel, a difference asks Continue? Yes/No. When stopped it shows the
// stop message; a lost line is not retried and shows the lost-connection message instead.
// Progress goes to `view` as "Verifying Hand Control : n%" from 0 %; the 100 % line is the
// caller's. job.report says what was found. The port must be open, the hand control in its
// bootloader and the image loaded.
VerifyEnd verifyBlocks(FlashJob job, ProgressView& view, VerifyStrength strength);

// Compares block sums. Sets gVerifying, clears gProgramming. True when every selected block was
// compared (the user may have passed over differences), false when it was stopped.
bool FastVerifyHC(FlashJob job, ProgressView& view);
// Compares every byte. Clears gCancelVerify first, and sets it when the user stopped on a failed
// read or a difference. True and false as FastVerifyHC.
bool FullVerifyHC(FlashJob job, ProgressView& view);
