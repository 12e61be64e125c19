#include "engine/commport.h"

#include "engine/link.h"
#include "engine/portproblems.h"

PortOpening openHandControlPort(ProgramState& programmer) {
  if (!programmer.link) return {};
  HandControlLink& link = *programmer.link;
  const std::string& port = programmer.settings.gComPort;
  if (!link.openPort(port)) {
    return {PortOpening::Outcome::PortRefused,
            openFailureAdvice(port, link.devicePath(), link.lastOpenError())};
  }
  if (link.PingHC()) return {PortOpening::Outcome::Opened, {}};
  programmer.hc.setUnknown();
  const bool closedMeanwhile = !link.isOpen();
  link.closePort();
  if (closedMeanwhile) return {PortOpening::Outcome::ClosedMeanwhile, {}};
  // A service that grabbed the adapter looks just like a hand control not in programming mode.
  return {PortOpening::Outcome::NoAnswer, silenceAdvice(link.devicePath())};
}

bool OpenCommPort(ProgramState& programmer) {
  const PortOpening opening = openHandControlPort(programmer);
  if (!programmer.link) return false;
  HandControlLink& link = *programmer.link;
  switch (opening.outcome) {
    case PortOpening::Outcome::Opened:
      return true;
    case PortOpening::Outcome::PortRefused:
      link.prompter().ask("Error Opening COM Port\r\n\r\n" + opening.advice, PromptIcon::Exclamation,
                          PromptButtons::OK);
      return false;
    case PortOpening::Outcome::NoAnswer:
      if (!opening.advice.empty()) link.prompter().ask(opening.advice, PromptIcon::Exclamation);
      link.showProgrammingModeInstructions();
      return false;
    case PortOpening::Outcome::ClosedMeanwhile:
      break;  // the program is ending: nobody to instruct
  }
  return false;
}

void CloseCommPort(ProgramState& programmer) {
  if (programmer.link) programmer.link->closePort();
}
