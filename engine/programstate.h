#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/firmwareimage.h"
#include "engine/flashjob.h"
#include "engine/operationflags.h"
#include "engine/operationreport.h"
#include "engine/progress.h"
#include "settings/appsettings.h"
#include "settings/versiontable.h"

class DesktopNotifier;
class HandControlLink;
class Prompter;
class SleepInhibitor;
class TraceFile;

// What is known about the attached hand control.
struct HandControlIdentity {
  std::string gHCType = "Unknown";  // firmware type name from the version table
  int16_t gHCMajor = 0;
  int16_t gHCMinor = 0;
  std::string gHCCsum;    // the CSUM last read from the hand control; kept when a query fails
  bool answered = false;  // the last status query got its reply (the release may be unknown)
  bool asked = false;     // a status query was made since the port was chosen

  // Not identified: "Unknown", 0, 0 (the CSUM last read stays, so the user can quote it).
  void setUnknown() {
    gHCType = "Unknown";
    gHCMajor = 0;
    gHCMinor = 0;
    answered = false;
  }
};

// The program-wide state of the updater: settings, version table, operation flags, the chosen
// firmware file, the image, the hand control's identity, and the link to it.
// main() creates one and passes it by reference; every test starts from a fresh one.
struct ProgramState {
  ProgramState() = default;
  // The state of a program that talks to a hand control through `link` and to its user through
  // `prompter`.
  ProgramState(HandControlLink& link, Prompter& prompter) : link(&link), prompter(&prompter) {}

  AppSettings settings;
  VersionTable versions;
  OperationFlags flags;
  std::string gFirmwareFile;  // the chosen firmware file's name, without folder

  ::FirmwareImage FirmwareImage;  // the last firmware file loaded
  HandControlIdentity hc;

  ProgressDisplay progress;  // of programming, verification and read-back
  VerificationReport lastVerification;

  // The serial link to the hand control; owned by main() (or the test), null where no hand
  // control is ever talked to.
  HandControlLink* link = nullptr;
  // The message boxes of the operations on the hand control; owned beside the link.
  Prompter* prompter = nullptr;
  // The program's folder, where the history of operations is kept; empty: none is kept.
  std::string folder;
  // Keeps the machine awake while the flash is written or read; null: nothing is held.
  SleepInhibitor* sleepInhibitor = nullptr;
  // Tells the desktop that a long operation ended while the user looked away; null: nothing.
  DesktopNotifier* notifier = nullptr;
  // The support trace; null: nothing is traced.
  TraceFile* trace = nullptr;

  // What an operation on the hand control's flash works with. Needs the link and the prompter.
  FlashJob flashJob() { return {*link, FirmwareImage, flags, progress, lastVerification, *prompter}; }
};
