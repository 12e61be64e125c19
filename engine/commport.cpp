#include "engine/commport.h"

#include "engine/link.h"
#include "engine/portproblems.h"

bool OpenCommPort(ProgramState& programmer) {
  if (!programmer.link) return false;
  HandControlLink& link = *programmer.link;
  const std::string& port = programmer.settings.gComPort;
  if (!link.openPort(port)) {
    const std::string advice = openFailureAdvice(port, link.devicePath(), link.lastOpenError());
    link.prompter().ask("Error Opening COM Port\r\n\r\n" + advice, PromptIcon::Exclamation,
                        PromptButtons::OK);
    return false;
  }
  if (!link.PingHC()) {
    programmer.hc.setUnknown();
    // A port closed while the ping waited means the program is ending: nobody to instruct.
    const bool closedMeanwhile = !link.isOpen();
    link.closePort();
    if (closedMeanwhile) return false;
    // A service that grabbed the adapter looks just like a hand control not in programming mode.
    if (const std::string advice = silenceAdvice(link.devicePath()); !advice.empty())
      link.prompter().ask(advice, PromptIcon::Exclamation);
    link.showProgrammingModeInstructions();
    return false;
  }
  return true;
}

void CloseCommPort(ProgramState& programmer) {
  if (programmer.link) programmer.link->closePort();
}
