#pragma once

#include <string>

#include "engine/programstate.h"

// How opening the hand control's port ended, with the words the user needs.
struct PortOpening {
  enum class Outcome {
    Opened,           // the port is open and the bootloader answered the ping
    PortRefused,      // the port did not open; `advice` names the cause and the remedy
    NoAnswer,         // the hand control stayed silent; `advice` names a service holding the
                      // adapter, when one does
    ClosedMeanwhile,  // the port was closed during the ping because the program is ending
  };
  Outcome outcome = Outcome::PortRefused;
  std::string advice;
};

// Opens the port named by gComPort with the hand control's line settings and pings the
// bootloader, showing nothing. When the hand control stays silent, marks it "Unknown" and closes
// the port. Opened leaves the port open for the following pages.
PortOpening openHandControlPort(ProgramState& state);

// openHandControlPort, told to the user: when the port does not open, "Error Opening COM Port"
// with the cause and its remedy; when the hand control stays silent, the service that holds the
// adapter (if one does), then the programming-mode instructions, returning false once they are
// closed (nothing when the program is ending). True when the port is open.
bool OpenCommPort(ProgramState& state);

// Whether a hand control is ready on the chosen port, as the port page's Next and the command
// line find out: OpenCommPort, then, when the hand control answered, its status (RefreshHCStatus),
// so that what follows names the hand control found. True when the port is open and the
// bootloader answered; false as OpenCommPort, with the user told why.
bool openAndIdentify(ProgramState& state);

// Closes the port if it is open.
void CloseCommPort(ProgramState& state);
