#pragma once

#include "engine/programstate.h"

// Opens the port named by gComPort with the hand control's line settings and pings the
// bootloader. When the port does not open, shows "Error Opening COM Port" with the cause and its
// remedy, and returns false. When the hand control stays silent, marks it "Unknown", closes the
// port, names a service that holds the adapter (if one does), shows the programming-mode
// instructions and returns false once they are closed (not when the port was
// closed during the ping because the program is ending). True leaves the port
// open for the following pages.
bool OpenCommPort(ProgramState& programmer);

// Closes the port if it is open.
void CloseCommPort(ProgramState& programmer);
