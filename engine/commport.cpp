#include "engine/commport.h"

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/portproblems.h"
#include "platform/prompter.h"

PortOpening openHandControlPort(ProgramState& state) {
  if (!state.link) return {};
  HandControlLink& link = *state.link;
  const std::string& port = state.settings.gComPort;
  if (!link.openPort(port)) {
    return {PortOpening::Outcome::PortRefused,
            openFailureAdvice(port, link.devicePath(), link.lastOpenError())};
  }
  const LinkOutcome ping = link.PingHC();
  if (ping == LinkOutcome::Answered) return {PortOpening::Outcome::Opened, {}};
  state.hc.setUnknown();
  link.closePort();
  if (ping == LinkOutcome::Stopped) return {PortOpening::Outcome::ClosedMeanwhile, {}};
  // A service that grabbed the adapter looks just like a hand control not in programming mode.
  return {PortOpening::Outcome::NoAnswer, silenceAdvice(link.devicePath())};
}

bool OpenCommPort(ProgramState& state) {
  const PortOpening opening = openHandControlPort(state);
  if (!state.link) return false;
  HandControlLink& link = *state.link;
  Prompter& prompter = *state.prompter;
  switch (opening.outcome) {
    case PortOpening::Outcome::Opened:
      return true;
    case PortOpening::Outcome::PortRefused:
      prompter.ask(portNotOpened(opening.advice), PromptIcon::Exclamation, PromptButtons::OK);
      return false;
    case PortOpening::Outcome::NoAnswer:
      if (!opening.advice.empty())
        prompter.ask({PromptKind::AdapterHeld, opening.advice}, PromptIcon::Exclamation);
      // A run cut off in the middle leaves the bootloader taking every command for its blocks:
      // the instructions would say it is not in programming mode, where it is.
      if (const std::string unfinished = unfinishedProgrammingOf(state); !unfinished.empty()) {
        prompter.ask({PromptKind::UnansweredMidRun, "The hand control did not answer.\r\n\r\n" + unfinished},
                     PromptIcon::Exclamation);
        return false;
      }
      link.showProgrammingModeInstructions();
      return false;
    case PortOpening::Outcome::ClosedMeanwhile:
      break;  // the program is ending: nobody to instruct
  }
  return false;
}

bool openAndIdentify(ProgramState& state) {
  if (!OpenCommPort(state)) return false;
  // The status report says whether the hand control also told its status.
  RefreshHCStatus(state);
  return true;
}

void CloseCommPort(ProgramState& state) {
  if (state.link) state.link->closePort();
}
