#include "engine/operationcontrol.h"

#include "diag/tracefile.h"
#include "engine/history.h"
#include "engine/identification.h"
#include "engine/journal.h"
#include "engine/link.h"
#include "engine/portproblems.h"
#include "engine/programming.h"
#include "engine/programstate.h"
#include "engine/readback.h"
#include "platform/localtime.h"
#include "platform/prompter.h"
#include "settings/versiontable.h"

namespace {

std::string upperFirst(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

bool OperationResult::stoppedByUser() const {
  if (!gaveUp.empty() || stopSignal != 0) return false;
  if (write == WriteEnd::CancelledByUser || write == WriteEnd::GaveUpRun) return true;
  return comparison.end == VerifyEnd::CancelledByButton || comparison.end == VerifyEnd::StoppedByUser;
}

std::string OperationResult::differencesText() const {
  const size_t differences = differingBlocks().size();
  if (differences == 0) return {};
  return std::to_string(differences) + (differences == 1 ? " block differs" : " blocks differ");
}

bool OperationControl::portUsable() {
  HandControlLink* link = m_state.link;
  if (!link) return false;
  if (link->reopenIfLost()) return true;
  // Still unplugged: the port is the problem, not the hand control's mode.
  m_state.prompter->ask(
      portNotOpened(openFailureAdvice(m_state.settings.gComPort, link->devicePath(), link->lastOpenError())),
      PromptIcon::Exclamation);
  return false;
}

bool OperationControl::handControlAnswers() {
  HandControlLink* link = m_state.link;
  if (!link) return false;
  bool reopened = !link->isOpen() || link->linkLost();
  if (!portUsable()) return false;
  LinkOutcome ping = link->PingHC();
  // An adapter pulled out and plugged back in since the last exchange shows only in this one:
  // the port is opened once more and the ping repeated.
  if (ping == LinkOutcome::LineLost) {
    if (!portUsable()) return false;
    reopened = true;
    ping = link->PingHC();
    if (ping == LinkOutcome::LineLost) {
      m_state.prompter->ask({PromptKind::LinkLost, HandControlLink::kLinkLostMessage},
                            PromptIcon::Exclamation);
      return false;
    }
  }
  if (ping != LinkOutcome::Answered) {
    link->showProgrammingModeInstructions();
    return false;
  }
  // Another hand control may be on the port opened again: what follows must name this one.
  if (reopened) RefreshHCStatus(m_state);
  return true;
}

bool OperationControl::askStatus() {
  HandControlIdentity& hc = m_state.hc;
  if (!portUsable()) {
    hc.setUnknown();
    hc.asked = true;
    return false;
  }
  if (RefreshHCStatus(m_state)) return true;
  // As for the ping: once more on the port opened again after a replug.
  if (!m_state.link->linkLost() || !portUsable()) return false;
  return RefreshHCStatus(m_state);
}

OperationResult OperationControl::program(ProgressView& view) {
  begin();
  // Should the program be killed before the history line is written, the next start learns of
  // the half-programmed hand control from the journal. Programming goes on without one: the
  // history line at its end still tells.
  if (!m_state.folder.empty())
    static_cast<void>(beginFlashOperation(m_state.folder, recordOf(OperationResult::Kind::Program)));
  m_state.flags.gProgramming = true;
  OperationResult result;
  result.kind = OperationResult::Kind::Program;
  result.write = programHandControl(m_state.flashJob(), view);
  return finish(result);
}

OperationResult OperationControl::verify(ProgressView& view, VerifyStrength strength) {
  begin();
  m_state.flags.gCancelVerify = false;
  m_state.flags.gVerifying = true;
  OperationResult result;
  if (strength == VerifyStrength::Fast) {
    result.kind = OperationResult::Kind::FastVerify;
    FastVerifyHC(m_state.flashJob(), view);
  } else {
    result.kind = OperationResult::Kind::FullVerify;
    FullVerifyHC(m_state.flashJob(), view);
  }
  return finish(result);
}

OperationResult OperationControl::readBack(ProgressView& view, std::vector<uint8_t>& image) {
  begin();
  m_state.flags.gCancelVerify = false;
  m_state.flags.gVerifying = true;
  OperationResult result;
  result.kind = OperationResult::Kind::ReadBack;
  ReadBackHC(m_state.flashJob(), view, image);
  return finish(result);
}

void OperationControl::begin() {
  holdAwake();
  const HandControlIdentity& hc = m_state.hc;
  m_startMs = m_state.link->host().tickCount();
  // The device this operation talks to: a link that vanishes meanwhile must not make the
  // history name another one.
  m_device = m_state.link->devicePath();
  m_state.prompter->forgetGiveUp();
  const std::string release = hc.gHCType == "Unknown" ? std::string("unknown release")
                                                      : releaseText(hc.gHCType, hc.gHCMajor, hc.gHCMinor);
  // A CSUM kept from an earlier answer is not what this hand control said.
  const bool identified = hc.answered && !hc.gHCCsum.empty();
  m_handControlBefore = release + " CSUM " + (identified ? hc.gHCCsum : "unknown");
}

void OperationControl::holdAwake() {
  if (!m_state.sleepInhibitor) return;
  SleepLockResult hold = m_state.sleepInhibitor->holdAwake(kSleepHoldReason);
  m_sleepLock = std::move(hold.lock);
  // The run goes on all the same: a desktop without a login manager is no reason to refuse it.
  if (!m_sleepLock && m_state.trace) m_state.trace->DebugLog("Sleep not held off: " + hold.problem);
}

OperationResult OperationControl::finish(OperationResult result) {
  m_sleepLock.reset();
  result.stopSignal = m_state.flags.stopSignal;
  // A cancel request answered by the operation's end must not stop the next one.
  m_state.flags = {};
  result.comparison = m_state.lastVerification;
  result.linkLost = m_state.link->linkLost();
  result.durationMs = m_state.link->host().tickCount() - m_startMs;
  result.gaveUp = m_state.prompter->gaveUp();
  result.recorded = record(result);
  if (result.kind == OperationResult::Kind::Program && !m_state.folder.empty())
    endFlashOperation(m_state.folder);
  return result;
}

std::string OperationControl::fileText() const {
  const FirmwareRelease file = LookupFileVersion(m_state.FirmwareImage, m_state.versions);
  const std::string release =
      file.known ? releaseText(file.typeName, file.major, file.minor) : std::string("unknown release");
  return m_state.gFirmwareFile + " " + release + " CSUM " + file.csum;
}

HistoryRecord OperationControl::recordOf(OperationResult::Kind kind) const {
  const std::string& port = m_state.settings.gComPort;
  std::string operation;
  switch (kind) {
    case OperationResult::Kind::Program:
      operation = "program " + fileText();
      break;
    case OperationResult::Kind::FastVerify:
      operation = "fast verify against " + fileText();
      break;
    case OperationResult::Kind::FullVerify:
      operation = "verify against " + fileText();
      break;
    case OperationResult::Kind::ReadBack:
      operation = "read back";
      break;
  }
  HistoryRecord entry;
  entry.when = localTimestamp();
  const std::string& device = m_device.empty() ? port : m_device;
  entry.port = device == port ? port : port + " " + device;
  entry.handControl = m_handControlBefore;
  entry.operation = operation;
  return entry;
}

bool OperationControl::record(const OperationResult& result) {
  if (m_state.folder.empty()) return true;
  HistoryRecord entry = recordOf(result.kind);
  entry.outcome = outcomeText(result);
  entry.duration = durationText(result.durationMs);
  const FileResult saved = appendHistory(m_state.folder, entry);
  if (!saved) {
    m_state.prompter->ask({PromptKind::HistoryNotSaved,
                           couldNotSave(kHistoryFile, saved) + " This operation is not in the history.",
                           {kHistoryFile}},
                          PromptIcon::Exclamation);
  }
  return saved.ok();
}

std::string OperationControl::outcomeText(const OperationResult& result) {
  if (result.clean()) {
    switch (result.kind) {
      case OperationResult::Kind::Program:
        return "Programming Complete";
      case OperationResult::Kind::ReadBack:
        return "Read back whole";
      default:
        return kContentsIdentical;
    }
  }
  if (result.linkLost) return "Connection lost";
  if (result.write == WriteEnd::NoResponse) return "No response from HC";
  if (std::string differences = result.differencesText(); !differences.empty()) return differences;
  // The command line answers a failed run or read by rule: nobody stopped anything.
  if (!result.gaveUp.empty()) return upperFirst(result.gaveUp);
  if (result.stopSignal != 0) {
    if (!result.written()) return "Stopped by a signal during the runs: program it again";
    return "Stopped by a signal";
  }
  if (result.stoppedByUser()) return "Stopped by the user";
  return "Not finished";
}

bool OperationControl::refreshStatus() { return RefreshHCStatus(m_state); }

bool OperationControl::announce(const OperationResult& result) {
  if (!result.clean()) return false;
  const bool programmed = result.kind == OperationResult::Kind::Program;
  m_state.prompter->ask(programmed ? PromptMessage{PromptKind::ProgrammingComplete, kProgrammingComplete}
                                   : PromptMessage{PromptKind::ContentsIdentical, kContentsIdentical},
                        PromptIcon::Information);
  return true;
}
