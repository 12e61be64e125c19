#include "engine/operationcontrol.h"

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programmer.h"
#include "engine/programming.h"

bool OperationResult::stoppedByUser() const {
  if (write == WriteEnd::CancelledByUser || write == WriteEnd::GaveUpRun) return true;
  return comparison.end == VerifyEnd::CancelledByButton || comparison.end == VerifyEnd::StoppedByUser;
}

bool OperationControl::handControlAnswers() {
  HandControlLink* link = m_programmer.link;
  if (!link) return false;
  if (link->reopenIfLost() && link->PingHC()) return true;
  link->showProgrammingModeInstructions();
  return false;
}

OperationResult OperationControl::program(ProgressView& view) {
  m_programmer.flags.gProgramming = true;
  OperationResult result;
  result.kind = OperationResult::Kind::Program;
  result.write = programHandControl(m_programmer, view);
  return finish(result);
}

OperationResult OperationControl::verify(ProgressView& view, VerifyStrength strength) {
  m_programmer.flags.gCancelVerify = false;
  m_programmer.flags.gVerifying = true;
  OperationResult result;
  if (strength == VerifyStrength::Fast) {
    result.kind = OperationResult::Kind::FastVerify;
    FastVerifyHC(m_programmer, view);
  } else {
    result.kind = OperationResult::Kind::FullVerify;
    FullVerifyHC(m_programmer, view);
  }
  return finish(result);
}

OperationResult OperationControl::finish(OperationResult result) {
  // A cancel request answered by the operation's end must not stop the next one.
  m_programmer.flags = {};
  result.comparison = m_programmer.lastVerification;
  result.linkLost = m_programmer.link->linkLost();
  return result;
}

bool OperationControl::refreshStatus() { return RefreshHCStatus(m_programmer); }

bool OperationControl::announce(const OperationResult& result) {
  if (!result.clean()) return false;
  const bool programmed = result.kind == OperationResult::Kind::Program;
  m_programmer.link->prompter().ask(programmed ? kProgrammingComplete : kContentsIdentical,
                                    PromptIcon::Information);
  return true;
}
