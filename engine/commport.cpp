#include "engine/commport.h"

#include "engine/link.h"

bool OpenCommPort(Programmer& programmer) {
  if (!programmer.link) return false;
  HandControlLink& link = *programmer.link;
  if (!link.openPort(programmer.settings.gComPort)) {
    std::string text = "Error Opening COM Port";
    if (link.lastOpenError() == SerialOpenError::PermissionDenied) {
      text += "\nYour user may not use this port: add it to the dialout group and log in again.";
    }
    link.prompter().ask(text, PromptIcon::Exclamation, PromptButtons::OK);
    return false;
  }
  if (!link.PingHC()) {
    programmer.hc.setUnknown();
    // A port closed while the ping waited means the program is ending: nobody to instruct.
    const bool closedMeanwhile = !link.isOpen();
    link.closePort();
    if (!closedMeanwhile) link.showProgrammingModeInstructions();
    return false;
  }
  return true;
}

void CloseCommPort(Programmer& programmer) {
  if (programmer.link) programmer.link->closePort();
}
