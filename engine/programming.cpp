#include "engine/programming.h"

#include <string>

#include "engine/firmwareimage.h"
#include "engine/link.h"
#include "engine/progress.h"
#include "engine/verification.h"
#include "platform/progressview.h"
#include "platform/prompter.h"

namespace {

constexpr char kEraseCaption[] = "Erasing Flash Memory ... please wait (9 secs) : ";
constexpr char kProgramCaption[] = "Programming Hand Control : ";
constexpr char kCompleteCaption[] = "Programming Complete : ";
constexpr char kCancelQuestion[] =
    "Cancelling Programming at this stage would leave the device in Program mode, "
    "making the firmware unusable until reprogrammed!\r\n\r\n"
    "Are you sure you want to Cancel Programming?";
constexpr char kUnfinishedFirmware[] =
    "The hand control's firmware is incomplete: program it again before you use it.";

// What a step of the write phase leaves to do.
enum class Next { GoOn, Cancelled, GaveUp, NoResponse, LinkLost };

// The write phase of one programming run, with what it needs at hand.
class WritePhase {
 public:
  WritePhase(FlashJob job, ProgressView& view)
      : m_job(job),
        m_image(job.image),
        m_link(job.link),
        m_host(m_link.host()),
        m_prompter(job.prompter),
        m_view(view) {}

  Next run() {
    ShowProgress(kEraseCaption, 0, m_job.progress, m_view, m_host);
    if (const LinkOutcome erased = m_link.EraseFlash(); erased != LinkOutcome::Answered)
      return silence(erased);
    for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
      if (const LinkOutcome low = m_link.selectPage(2 * bank + 1); low != LinkOutcome::Answered)
        return silence(low);
      if (Next next = writeHalf(bank, 0, 255); next != Next::GoOn) return next;
      if (cancelConfirmed()) return Next::Cancelled;
      if (const LinkOutcome high = m_link.selectPage(2 * bank); high != LinkOutcome::Answered)
        return silence(high);
      if (Next next = writeHalf(bank, 384, 511); next != Next::GoOn) return next;
    }
    return Next::GoOn;
  }

 private:
  // Sends the runs of non-blank blocks among blocks `from`..`to` of `bank`, one command each.
  Next writeHalf(int bank, int from, int to) {
    for (int b = from; b <= to;) {
      if (cancelConfirmed()) return Next::Cancelled;
      int first = b;
      while (first <= to && m_image.IsBlockBlank(bank, first)) ++first;
      if (first > to) break;
      int last = first;
      while (last < to && !m_image.IsBlockBlank(bank, last + 1)) ++last;
      if (Next next = writeRun(bank, first, last, b); next != Next::GoOn) return next;
      b = last + 2;  // block last + 1 is blank or beyond the half
    }
    return Next::GoOn;
  }

  // One program command for blocks `first`..`last`, the blocks, and the "#" that acknowledges
  // them all. `searchStart` is the block the message names.
  Next writeRun(int bank, int first, int last, int searchStart) {
    for (;;) {
      if (cancelConfirmed()) return Next::Cancelled;
      LinkOutcome outcome = sendRun(bank, first, last);
      if (outcome == LinkOutcome::Answered) outcome = m_link.awaitRunAcknowledgement();
      if (outcome == LinkOutcome::Answered) return Next::GoOn;
      if (outcome == LinkOutcome::LineLost) return Next::LinkLost;  // retrying cannot reach it
      const std::string block = std::to_string(searchStart);
      const std::string question = "An Error occurred Programming Data at Block: " + block +
                                   "\r\n\r\nYou may be able to recover by Retrying.\r\n\r\n"
                                   "Would you like to Retry Block?";
      if (m_prompter.ask({PromptKind::RetryRun, question, {block}}, PromptIcon::Critical,
                         PromptButtons::YesNo) != PromptAnswer::Yes) {
        return Next::GaveUp;
      }
      m_host.processEvents();
    }
  }

  // The program command for blocks `first`..`last` and the blocks themselves, each shown as
  // progress before it goes. Stops at the first write that fails: the blocks after it never left,
  // and the progress must not say they did.
  LinkOutcome sendRun(int bank, int first, int last) {
    LinkOutcome outcome = m_link.sendProgramRun(FirmwareImage::blockAddress(bank, first), last - first + 1);
    for (int k = first; k <= last && outcome == LinkOutcome::Answered; ++k) {
      ShowProgress(kProgramCaption, FirmwareImage::blockAddress(bank, k), m_job.progress, m_view, m_host);
      outcome = m_link.SendBlockData(m_image, bank, k);
    }
    return outcome;
  }

  // Why an exchange went unanswered: its line is gone, or the hand control was silent.
  static Next silence(LinkOutcome outcome) {
    return outcome == LinkOutcome::LineLost ? Next::LinkLost : Next::NoResponse;
  }

  // The cancel check: when the user asked to cancel, confirms it. True when programming is to
  // end; on No the request is dropped and the Cancel button works again.
  bool cancelConfirmed() {
    if (!m_job.flags.gCancelProgram) return false;
    // A signal asks on behalf of nobody who could answer: the program is ending.
    if (m_job.flags.stopSignal != 0) return true;
    if (m_prompter.ask({PromptKind::CancelProgramming, kCancelQuestion}, PromptIcon::Critical,
                       PromptButtons::YesNo) == PromptAnswer::Yes) {
      m_host.processEvents();
      m_prompter.ask({PromptKind::ProgrammingCancelled, "Programming cancelled by user"},
                     PromptIcon::Exclamation);
      return true;
    }
    m_job.flags.gCancelProgram = false;
    m_view.restoreCancelButton();
    return false;
  }

  FlashJob m_job;
  const FirmwareImage& m_image;
  HandControlLink& m_link;
  Host& m_host;
  Prompter& m_prompter;
  ProgressView& m_view;
};

}  // namespace

WriteEnd programHandControl(FlashJob job, ProgressView& view) {
  OperationFlags& flags = job.flags;
  flags.gCancelProgram = false;
  job.progress.gProgressTotal = FirmwareImage::kSize;
  job.report = {};

  Prompter& prompter = job.prompter;
  switch (WritePhase(job, view).run()) {
    case Next::GoOn:
      break;
    case Next::NoResponse:
      prompter.ask({PromptKind::NoResponse, "No response from HC"}, PromptIcon::Exclamation);
      return WriteEnd::NoResponse;
    case Next::LinkLost:
      prompter.ask({PromptKind::LinkLostInRuns,
                    std::string(HandControlLink::kLinkLostMessage) + "\r\n\r\n" + kUnfinishedFirmware},
                   PromptIcon::Exclamation);
      return WriteEnd::LinkLost;
    case Next::Cancelled:
      return WriteEnd::CancelledByUser;
    case Next::GaveUp:
      // Whether the user answered No or the retries ran out, the device has gone quiet in the
      // middle of its flash: say so, and what that leaves, rather than end without a word.
      prompter.ask({PromptKind::RunGivenUp,
                    std::string(kRunNotAcknowledgedMessage) + "\r\n\r\n" + kUnfinishedFirmware},
                   PromptIcon::Exclamation);
      return WriteEnd::GaveUpRun;
  }

  flags.gProgramming = false;
  // A cancel asked for during the last run came after the last point where it could stop
  // anything: the flash is written. Drop it and give the button back, so the verify phase can be
  // stopped in its turn and the run ends as the success it is.
  if (flags.gCancelProgram) {
    flags.gCancelProgram = false;
    view.restoreCancelButton();
  }
  flags.gVerifying = true;
  flags.gCancelVerify = false;
  // A stopped comparison has shown its own message; the flash has been written all the same.
  // Only a comparison that found every block the same is complete: differences passed over
  // leave a hand control that must be programmed again.
  if (verifyBlocks(job, view, VerifyStrength::Fast) == VerifyEnd::Completed &&
      job.report.differingBlocks.empty()) {
    ShowProgress(kCompleteCaption, static_cast<uint32_t>(job.progress.gProgressTotal), job.progress, view,
                 job.link.host());
  }
  return WriteEnd::Written;
}

bool ProgramHC(FlashJob job, ProgressView& view) {
  return programHandControl(job, view) == WriteEnd::Written;
}
