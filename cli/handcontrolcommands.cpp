// The commands that talk to the hand control: status, program and verify, with the checks the
// firmware page makes before the program page opens.
#include <filesystem>

#include "cli/cliprogressview.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/session.h"
#include "engine/commport.h"
#include "engine/identification.h"
#include "engine/programming.h"
#include "engine/verification.h"
#include "pages/firmwarelist.h"
#include "pages/pagetexts.h"
#include "platform/interrupts.h"
#include "platform/portmap.h"

namespace {

constexpr char kProgrammingInterrupted[] =
    "Ctrl+C: programming stops before its next run of blocks. The hand control then stays in\r\n"
    "programming mode, and its firmware is unusable until it is programmed again.\r\n"
    "Press Ctrl+C again to end at once.";
constexpr char kVerifyingInterrupted[] = "Ctrl+C: the verification stops before the next block.";

// Loads the firmware file into the image and reports a file the firmware page would refuse.
int loadFirmware(CliSession& session, const std::string& file) {
  Programmer& programmer = session.programmer;
  programmer.gFirmwareFile = std::filesystem::path(file).filename().string();
  const LoadFirmwareResult code = programmer.FirmwareImage.LoadFirmwareFile(file);
  if (code == kFirmwareLoaded) return kExitSuccess;
  session.prompter.ask(firmwareLoadMessage(code), PromptIcon::Exclamation);
  return kExitBadInput;
}

// The firmware page's question about a release the version table does not know; --force answers it.
int checkSupported(CliSession& session) {
  std::string typeName;
  int16_t major = 0, minor = 0;
  if (LookupFileVersion(session.programmer, typeName, major, minor)) return kExitSuccess;
  if (session.prompter.ask(PageTexts::kNotSupported, PromptIcon::Question, PromptButtons::YesNo) ==
      PromptAnswer::Yes) {
    return kExitSuccess;
  }
  session.console.warning("pylorn-cli: add --force to program it anyway.");
  return kExitBadInput;
}

// Opens the port and pings the hand control, as leaving the port page does.
int openHandControl(CliSession& session, const std::string& port) {
  const std::string device = devicePathFor(port, session.folder);
  if (device.empty()) {
    session.console.warning("pylorn-cli: " + port + " is neither a COM name nor a device path.");
    return kExitBadInput;
  }
  session.programmer.settings.gComPort = device;
  return OpenCommPort(session.programmer) ? kExitSuccess : kExitNoHandControl;
}

// Ctrl+C does what the wizard's Cancel button does while an operation runs.
void cancelOnInterrupt(CliSession& session) {
  session.host.setInterruptHandler([&session] {
    OperationFlags& flags = session.programmer.flags;
    if (flags.gProgramming) {
      flags.gCancelProgram = true;
      session.console.warning(kProgrammingInterrupted);
    } else if (flags.gVerifying) {
      flags.gCancelVerify = true;
      session.console.warning(kVerifyingInterrupted);
    }
  });
  armInterrupts();
}

void endOperation(CliSession& session) {
  disarmInterrupts();
  session.host.setInterruptHandler({});
  session.console.endProgress();
  session.programmer.flags.gProgramming = false;
  session.programmer.flags.gVerifying = false;
  session.programmer.flags.gCancelVerify = false;
}

// Exit 1 with a count when the comparison was stopped or found differences; otherwise 0.
int verificationOutcome(CliSession& session) {
  const VerificationReport& report = session.programmer.lastVerification;
  const size_t differences = report.differingBlocks.size();
  if (differences > 0) {
    session.console.warning(std::to_string(differences) +
                            (differences == 1 ? " block differs" : " blocks differ") +
                            " from the firmware file.");
    return kExitFailed;
  }
  return report.completed ? kExitSuccess : kExitFailed;
}

}  // namespace

int runStatus(CliSession& session, const std::string& port) {
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;
  RefreshHCStatus(session.programmer);
  session.console.info(GetStatusText(session.programmer));
  CloseCommPort(session.programmer);
  return kExitSuccess;
}

int runProgram(CliSession& session, const std::string& file, const std::string& port, bool force,
               int retries) {
  session.prompter.setRetries(retries);
  session.prompter.setForce(force);
  if (int code = loadFirmware(session, file); code != kExitSuccess) return code;
  if (int code = checkSupported(session); code != kExitSuccess) return code;
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;

  Programmer& programmer = session.programmer;
  CliProgressView view(session.console, programmer, session.host);
  programmer.flags.gProgramming = true;
  cancelOnInterrupt(session);
  const bool written = ProgramHC(programmer, view);
  endOperation(session);

  RefreshHCStatus(programmer);
  session.console.info(GetStatusText(programmer));
  if (!written) {
    CloseCommPort(programmer);
    return kExitFailed;
  }
  // The flash is written; only a clean comparison earns the completion notice.
  const int code = verificationOutcome(session);
  if (code == kExitSuccess) session.prompter.ask(PageTexts::kProgrammingComplete, PromptIcon::Information);
  CloseCommPort(programmer);
  return code;
}

int runVerify(CliSession& session, const std::string& file, const std::string& port, bool fast) {
  if (int code = loadFirmware(session, file); code != kExitSuccess) return code;
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;

  Programmer& programmer = session.programmer;
  CliProgressView view(session.console, programmer, session.host);
  programmer.flags.gCancelVerify = false;
  programmer.flags.gVerifying = true;
  cancelOnInterrupt(session);
  if (fast) {
    FastVerifyHC(programmer, view);
  } else {
    FullVerifyHC(programmer, view);
  }
  endOperation(session);

  // A pass the user let run over its differences still returns true; only a clean one is identical.
  const int code = verificationOutcome(session);
  if (code == kExitSuccess) session.prompter.ask(PageTexts::kContentsIdentical, PromptIcon::Information);
  CloseCommPort(programmer);
  return code;
}
