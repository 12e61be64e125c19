// The commands that talk to the hand control: status, program and verify, with the checks the
// firmware page makes before the program page opens.
#include <QJsonArray>
#include <cerrno>
#include <filesystem>

#include "cli/cliprogressview.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/jsonoutput.h"
#include "cli/session.h"
#include "engine/commport.h"
#include "engine/history.h"
#include "engine/identification.h"
#include "engine/operationcontrol.h"
#include "pages/firmwarelist.h"
#include "pages/pagetexts.h"
#include "pages/stopnotice.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/ownfiles.h"
#include "platform/portmap.h"
#include "platform/qt/serialportlist.h"
#include "settings/versiontable.h"
#include "text/text.h"

namespace {

// Loads the firmware file into the image and reports a file the firmware page would refuse.
int loadFirmware(CliSession& session, const std::string& file) {
  ProgramState& state = session.state;
  state.gFirmwareFile = std::filesystem::path(file).filename().string();
  session.result.insert("file", jsonText(file));
  const LoadFirmwareResult code = state.FirmwareImage.LoadFirmwareFile(file);
  if (code == kFirmwareLoaded) {
    session.result.insert("release", releaseJson(LookupFileVersion(state.FirmwareImage, state.versions)));
    return kExitSuccess;
  }
  session.prompter.ask(firmwareRefused(code, state.gFirmwareFile), PromptIcon::Exclamation);
  return kExitBadInput;
}

// The firmware page's question about a release the version table does not know; --force answers it.
int checkSupported(CliSession& session) {
  if (releaseAccepted(session.state, session.prompter)) return kExitSuccess;
  session.console.warning("pylorn-cli: add --force to program it anyway.");
  return kExitBadInput;
}

// Opens the port and pings the hand control, as leaving the port page does.
int openHandControl(CliSession& session, const std::string& port) {
  const std::string device = resolveComName(port, session.folder);
  session.result.insert("port", jsonText(port));
  session.result.insert("device", jsonText(device));
  if (device.empty()) {
    session.console.warning("pylorn-cli: " + port +
                            (comPortNumber(port) > 0
                                 ? " names no serial device on this machine (\"pylorn-cli ports\" "
                                   "lists them)."
                                 : " is neither a COM name nor a device path."));
    return kExitBadInput;
  }
  session.state.settings.gComPort = device;
  // What the hand control holds before anything is done to it is known after, for the history.
  if (!openAndIdentify(session.state)) return kExitNoHandControl;
  session.result.insert("hand_control", handControlJson(session.state.hc));
  return kExitSuccess;
}

// Ctrl+C does what the wizard's Cancel button does while an operation runs.
void cancelOnInterrupt(CliSession& session, bool reading = false) {
  session.host.setInterruptHandler([&session, reading](int signal) {
    const std::string notice = stopNotice(signal, requestStop(session.state.flags, signal), reading);
    if (!notice.empty()) session.console.warning(notice);
  });
  armInterrupts();
}

void endOperation(CliSession& session) {
  disarmInterrupts();
  session.host.setInterruptHandler({});
  session.console.endProgress();
}

// 0 only for a clean comparison (or a whole read) that the history keeps, 5 when it could not; 3 when the
// hand control's line went away or the hand control stopped answering; otherwise 1, with the count of
// differing blocks when there were any.
int exitCodeFor(CliSession& session, const OperationResult& result) {
  session.result.insert("operation", operationJson(result));
  // A clean operation whose history line is lost is a local file problem, told already.
  if (result.clean()) return result.recorded ? kExitSuccess : kExitLocalFile;
  if (result.linkLost || result.handControlWentQuiet()) return kExitNoHandControl;
  if (const std::string differences = result.differencesText(); !differences.empty())
    session.console.warning(differences + " from the firmware file.");
  return kExitFailed;
}

// What the saved image is, by its own checks and the version table.
std::string describeSavedImage(CliSession& session, const std::string& file) {
  ProgramState& state = session.state;
  state.gFirmwareFile = std::filesystem::path(file).filename().string();
  if (state.FirmwareImage.LoadFirmwareFile(file) != kFirmwareLoaded) {
    return "Saved " + file + "; it holds no valid firmware signature (the hand control may have been empty).";
  }
  const FirmwareRelease release = LookupFileVersion(state.FirmwareImage, state.versions);
  session.result.insert("release", releaseJson(release));
  return "Saved " + file + ": " +
         (release.known ? releaseText(release.typeName, release.major, release.minor)
                        : std::string("a release")) +
         ", CSUM " + release.csum + (release.known ? "." : " that the version table does not know.");
}

// The file `read` will write: not one of the program's own files, in a folder that can take it.
int checkReadTarget(CliSession& session, const std::string& file) {
  const std::filesystem::path path(file);
  const std::string folder = path.parent_path().string();
  std::error_code kind;
  if (std::filesystem::is_directory(path, kind)) {
    session.console.warning("pylorn-cli: " + couldNotSave(file, {EISDIR}));
    return kExitLocalFile;
  }
  std::error_code error;
  if (std::filesystem::equivalent(folder, session.folder, error)) {
    const std::string replaced = ownFileReplacedBy(folder, path.filename().string(), OwnFileUse::Download);
    if (!replaced.empty()) {
      session.console.warning("pylorn-cli: " + file + " refused: it would replace " + replaced + ".");
      return kExitBadInput;
    }
  }
  if (const FileResult writable = checkWritableFolder(folder); !writable) {
    session.console.warning("pylorn-cli: " + couldNotSave(file, writable));
    return kExitLocalFile;
  }
  return kExitSuccess;
}

}  // namespace

int runStatus(CliSession& session, const std::string& port) {
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;
  const bool answered = session.state.hc.answered;
  session.result.insert("report", jsonText(Console::plainLines(GetStatusText(session.state))));
  session.console.info(GetStatusText(session.state));
  CloseCommPort(session.state);
  if (answered) return kExitSuccess;
  session.console.warning("pylorn-cli: the hand control did not send its status.");
  return kExitNoHandControl;
}

int runProgram(CliSession& session, const std::string& file, const std::string& port, bool force,
               int retries) {
  session.prompter.setRetries(retries);
  session.prompter.setForce(force);
  if (int code = loadFirmware(session, file); code != kExitSuccess) return code;
  if (int code = checkSupported(session); code != kExitSuccess) return code;
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;

  OperationControl control(session.state);
  CliProgressView view(session.console, session.state, session.host);
  cancelOnInterrupt(session);
  const OperationResult result = control.program(view);
  endOperation(session);

  control.refreshStatus();
  session.result.insert("hand_control_after", handControlJson(session.state.hc));
  session.console.info(GetStatusText(session.state));
  control.announce(result);
  CloseCommPort(session.state);
  return exitCodeFor(session, result);
}

int runVerify(CliSession& session, const std::string& file, const std::string& port, bool fast) {
  if (int code = loadFirmware(session, file); code != kExitSuccess) return code;
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;

  OperationControl control(session.state);
  CliProgressView view(session.console, session.state, session.host);
  cancelOnInterrupt(session);
  const OperationResult result = control.verify(view, fast ? VerifyStrength::Fast : VerifyStrength::Full);
  endOperation(session);

  control.announce(result);
  CloseCommPort(session.state);
  return exitCodeFor(session, result);
}

int runRead(CliSession& session, const std::string& file, const std::string& port) {
  // Where the image will go is checked before the long read, and again when it is written.
  if (int code = checkReadTarget(session, file); code != kExitSuccess) return code;
  if (int code = openHandControl(session, port); code != kExitSuccess) return code;

  OperationControl control(session.state);
  CliProgressView view(session.console, session.state, session.host);
  cancelOnInterrupt(session, true);
  std::vector<uint8_t> image;
  const OperationResult result = control.readBack(view, image);
  endOperation(session);
  CloseCommPort(session.state);
  session.result.insert("file", jsonText(file));
  session.result.insert("saved", false);
  if (!result.clean()) return exitCodeFor(session, result);
  session.result.insert("operation", operationJson(result));

  // Only a whole read reaches the disk, and atomically: a half file must never pass for firmware.
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (int code = checkReadTarget(session, file); code != kExitSuccess) return code;
  if (const FileResult saved = writeFileAtomically(file, bytes); !saved) {
    session.console.warning("pylorn-cli: " + couldNotSave(file, saved) +
                            " The image read is lost; read again.");
    return kExitLocalFile;
  }
  session.result.insert("saved", true);
  session.console.info(describeSavedImage(session, file));
  return kExitSuccess;
}

int runHistory(CliSession& session) {
  const std::vector<std::string> lines = historyLines(session.folder);
  if (lines.empty()) session.console.info("No operations on a hand control recorded yet.");
  QJsonArray operations;
  // A line can carry what a catalogue put into a file name: the terminal gets no control bytes.
  for (const std::string& line : lines) {
    session.console.info(escapeControls(line));
    operations.append(historyJson(line));
  }
  session.result.insert("operations", operations);
  return kExitSuccess;
}
