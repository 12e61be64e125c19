/*
 * Compares the hand control's flash with the loaded firmware image block by block, using either
 * the one-byte sum the link returns or the whole block read back. VerifyPass keeps a copy of the
 * job and the link and prompter taken from it. run walks banks, then the programmed halves, then
 * blocks, and hands each block to compareBlock. compareBlock retries readAndCompare until an
 * answer comes, then asks about any difference. Every end other than Completed goes through stop,
 * which records it in the report and shows its message. The public functions wrap verifyBlocks and
 * draw the final progress only when it completed.
 */
#include "engine/verification.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/blockmessage.h"
#include "engine/firmwareimage.h"
#include "engine/link.h"
#include "engine/progress.h"

namespace {

constexpr char kVerifyCaption[] = "Verifying Hand Control : ";

// One pass over the blocks, with what it needs at hand.
class VerifyPass {
 public:
  VerifyPass(FlashJob job, ProgressView& view, VerifyStrength strength)
      : m_job(job), m_link(job.link), m_prompter(job.prompter), m_view(view), m_strength(strength) {}

  VerifyEnd run() {
    VerificationReport& report = m_job.report;
    // Cleared first so that counts and differences from an earlier pass do not carry over.
    report = {};
    // Progress is reported as the address of the last compared block against the whole image size.
    m_job.progress.gProgressTotal = FirmwareImage::kSize;
    ShowProgress(kVerifyCaption, 0, m_job.progress, m_view, m_link.host());
    for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
      for (const BlockHalf& half : kProgrammedHalves) {
        // Only the first compared block of a half selects the page; skipped blank blocks leave the
        // flag set, so the first non-blank block of a half selects it.
        bool selectPage = true;
        for (int block = half.first; block <= half.last; ++block) {
          if (m_job.flags.gCancelVerify) return stop(VerifyEnd::CancelledByButton);
          // Bank 0 holds the boot code and the signature: it is compared even where blank.
          if (bank > 0 && m_job.image.IsBlockBlank(bank, block)) continue;
          if (m_job.flags.gCancelVerify) return stop(VerifyEnd::CancelledByButton);
          const VerifyEnd end = compareBlock(bank, block, selectPage);
          // Any other end abandons the whole pass, not just this block.
          if (end != VerifyEnd::Completed) return stop(end);
          ShowProgress(kVerifyCaption, FirmwareImage::blockAddress(bank, block), m_job.progress, m_view,
                       m_link.host());
          selectPage = false;
        }
      }
    }
    report.end = VerifyEnd::Completed;
    return VerifyEnd::Completed;
  }

 private:
  // Reads the block from the hand control and compares it with the image; asks the user on a
  // failed read and on a difference. Completed means go on.
  VerifyEnd compareBlock(int bank, int block, bool selectPage) {
    const uint32_t address = FirmwareImage::blockAddress(bank, block);
    const uint8_t* expected = m_job.image.block(bank, block);
    bool same = false;
    // Reads until an answer comes; each retry passes the same selectPage, so a failed first block
    // selects the page again.
    for (LinkOutcome read = readAndCompare(address, expected, selectPage, same);
         read != LinkOutcome::Answered; read = readAndCompare(address, expected, selectPage, same)) {
      if (read == LinkOutcome::LineLost) return VerifyEnd::LinkLost;  // no retry can reach it
      // A retry selects the page again when this block was to select it.
      if (m_prompter.ask(blockMessage(PromptKind::VerifyReadFailed, "Error Verifying Data at ", bank, block),
                         PromptIcon::Exclamation, PromptButtons::RetryCancel) != PromptAnswer::Retry) {
        return VerifyEnd::StoppedByUser;
      }
    }
    // Counts only blocks whose read was answered.
    ++m_job.report.blocksCompared;
    if (same) return VerifyEnd::Completed;
    // Recorded before asking, so the difference is in the report even when the user then stops.
    m_job.report.differingBlocks.push_back(address);
    PromptMessage difference = blockMessage(PromptKind::BlockDiffers, "Found Difference at ", bank, block);
    difference.text += "\r\n\r\nContinue?";
    const PromptAnswer answer = m_prompter.ask(difference, PromptIcon::Exclamation, PromptButtons::YesNo);
    // Any answer but Yes, including a closed prompt, stops the pass.
    return answer == PromptAnswer::Yes ? VerifyEnd::Completed : VerifyEnd::StoppedByUser;
  }

  // Reads the block at `address` and sets `same` when it matches `expected`; `same` is left as it
  // was when the read failed.
  LinkOutcome readAndCompare(uint32_t address, const uint8_t* expected, bool selectPage, bool& same) {
    if (m_strength == VerifyStrength::Fast) {
      int sum = -1;
      const LinkOutcome read = m_link.ReadBlockSum(address, sum, selectPage);
      if (read == LinkOutcome::Answered)
        same = sum == std::accumulate(expected, expected + FirmwareImage::kBlockSize, 0) % 256;
      return read;
    }
    HandControlLink::Block data{};
    const LinkOutcome read = m_link.ReadBlockData(address, data, selectPage);
    if (read == LinkOutcome::Answered) same = std::equal(data.begin(), data.end(), expected);
    return read;
  }

  // The one place a stopped pass records its end and tells the user.
  VerifyEnd stop(VerifyEnd end) {
    m_job.report.end = end;
    m_prompter.ask(stopMessage(end), PromptIcon::Exclamation);
    return end;
  }

  static PromptMessage stopMessage(VerifyEnd end) {
    switch (end) {
      case VerifyEnd::CancelledByButton:
        return {PromptKind::VerifyCancelled, "Verify cancelled by user"};
      case VerifyEnd::LinkLost:
        return {PromptKind::LinkLost, HandControlLink::kLinkLostMessage};
      // StoppedByUser, from a failed read or a difference, falls here.
      default:
        return {PromptKind::VerifyStopped, "Verify Cancelled by User"};
    }
  }

  FlashJob m_job;
  HandControlLink& m_link;
  Prompter& m_prompter;
  ProgressView& m_view;
  VerifyStrength m_strength;
};

// A stopped pass returns false without drawing progress; its message was already shown by stop.
bool finishVerification(FlashJob job, ProgressView& view, VerifyEnd end) {
  if (end != VerifyEnd::Completed) return false;
  ShowProgress(kVerifyCaption, static_cast<uint32_t>(job.progress.gProgressTotal), job.progress, view,
               job.link.host());
  return true;
}

}  // namespace

VerifyEnd verifyBlocks(FlashJob job, ProgressView& view, VerifyStrength strength) {
  return VerifyPass(job, view, strength).run();
}

bool FastVerifyHC(FlashJob job, ProgressView& view) {
  job.flags.gVerifying = true;
  job.flags.gProgramming = false;
  return finishVerification(job, view, verifyBlocks(job, view, VerifyStrength::Fast));
}

bool FullVerifyHC(FlashJob job, ProgressView& view) {
  // Cleared first so that a cancel left from before does not end this pass at its first block.
  job.flags.gCancelVerify = false;
  const VerifyEnd end = verifyBlocks(job, view, VerifyStrength::Full);
  // The flag then also records a stop chosen at a prompt, not only one from the button.
  if (end == VerifyEnd::StoppedByUser) job.flags.gCancelVerify = true;
  return finishVerification(job, view, end);
}
