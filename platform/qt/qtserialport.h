#pragma once

#include "platform/qt/notifierlinewait.h"
#include "platform/termiosport.h"

// Holds the wait before the port that uses it is made (a base is made before members).
struct NotifierLineWaitHolder {
  NotifierLineWait lineWait;
};

// The real serial line for a program that runs Qt's event loop (the window): our own terminal
// port, asleep in the event loop while it waits, so the window stays live. COM names go through
// the port map and, from COM17 on, the port list.
class QtSerialPort : private NotifierLineWaitHolder, public TermiosPort {
 public:
  QtSerialPort();
};
