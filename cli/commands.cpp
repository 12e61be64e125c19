#include "cli/commands.h"

#include <QJsonArray>
#include <QtGlobal>
#include <filesystem>
#include <system_error>

#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/jsonoutput.h"
#include "cli/session.h"
#include "engine/commport.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "engine/portproblems.h"
#include "pages/firmwareimport.h"
#include "platform/programfolder.h"
#include "platform/qt/serialportlist.h"
#include "platform/serialdevices.h"

namespace fs = std::filesystem;

namespace {

std::string absolute(const std::string& path) {
  std::error_code error;
  const fs::path full = fs::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// A device path is made whole now, while relative paths still mean the launch folder; a COM
// name stays, for the port map to turn into a device from the program's folder.
std::string portName(const std::string& port) {
  return port.find('/') != std::string::npos ? absolute(port) : port;
}

// What a port said when asked for a hand control.
struct Probe {
  enum Verdict { Silent, Answers, CannotOpen, Skipped };
  Verdict verdict = Silent;
  std::string problem;  // why it cannot be opened, or why it was not asked
};

Probe probePort(CliSession& session, const SerialPortEntry& entry, const std::vector<std::string>& consoles);

std::string programFolderFor(const CliOptions& options, Console& console, bool& ok) {
  ok = true;
  if (options.folder.empty()) return programFolder();
  const std::string folder = absolute(options.folder);
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    console.warning("pylorn-cli: no such folder: " + options.folder);
    ok = false;
  }
  return folder;
}

// The port a command talks on as given: --port, else PYLORN_PORT (both taken from the launch
// folder when they are paths); empty when neither names one, for the settings to say.
std::string givenPort(const CliOptions& options) {
  if (!options.port.empty()) return options.port == kAutoPort ? options.port : portName(options.port);
  const std::string fromEnvironment = qEnvironmentVariable("PYLORN_PORT").toStdString();
  return fromEnvironment.empty() ? "" : portName(fromEnvironment);
}

bool talksToHandControl(CliCommand command) {
  return command == CliCommand::Status || command == CliCommand::Program || command == CliCommand::Verify ||
         command == CliCommand::Read;
}

// The port, with the settings' COMPORT as the last default; "" (and a message) when none.
std::string portFor(CliSession& session, const CliOptions& options, std::string port) {
  if (port.empty()) port = session.state.settings.gComPort;
  if (port.empty()) {
    session.console.warning("pylorn-cli: " + commandWord(options.command) +
                            " needs a port: --port PORT, PYLORN_PORT, or COMPORT in the settings file.");
  }
  return port;
}

// The command itself, on a session whose start-up has run, with its file and port resolved.
int runNamed(const CliOptions& options, CliSession& session, const std::string& file,
             const std::string& port) {
  switch (options.command) {
    case CliCommand::Ports:
      return runPorts(session, options.probe);
    case CliCommand::Status:
      return runStatus(session, port);
    case CliCommand::Program:
      return runProgram(session, file, port, options.force, options.retries);
    case CliCommand::Verify:
      return runVerify(session, file, port, options.fast);
    case CliCommand::Catalogue:
      return runCatalogue(session);
    case CliCommand::Download:
      return runDownload(session, options.name);
    case CliCommand::Read:
      return runRead(session, file, port);
    case CliCommand::History:
      return runHistory(session);
    case CliCommand::None:
      break;
  }
  return kExitBadInput;
}

// Runs the command and leaves what it found in `result`.
int runOnSession(const CliOptions& options, Console& console, QJsonObject& result) {
  bool folderOk = false;
  const std::string folder = programFolderFor(options, console, folderOk);
  if (!folderOk) return kExitBadInput;
  std::string file;
  if (!options.file.empty())
    file = options.command == CliCommand::Read ? absolute(options.file)
                                               : firmwareFileMeant(options.file, folder);
  const std::string given = givenPort(options);

  CliSession session(console, folder, options.record);
  std::string port;
  int code = kExitSuccess;
  if (talksToHandControl(options.command)) {
    port = portFor(session, options, given);
    if (port.empty()) code = kExitBadInput;
    if (port == kAutoPort) code = findHandControl(session, port);
  }
  if (code == kExitSuccess) code = runNamed(options, session, file, port);
  result = session.result;
  return code;
}

// Asks the port whether a hand control in programming mode answers there. A command written into
// the console's port (`consoles`) or a port another program holds would reach whoever listens
// there, so those are not asked.
Probe probePort(CliSession& session, const SerialPortEntry& entry, const std::vector<std::string>& consoles) {
  Probe probe;
  probe.problem = probeSkipReason(entry.device, consoles);
  if (!probe.problem.empty()) {
    probe.verdict = Probe::Skipped;
    return probe;
  }
  if (!session.link.openPort(entry.device)) {
    probe.verdict = Probe::CannotOpen;
    probe.problem = openFailureAdvice(entry.name, entry.device, session.link.lastOpenError());
  } else if (session.link.PingHC() == LinkOutcome::Answered) {
    probe.verdict = Probe::Answers;
  }
  session.link.closePort();
  return probe;
}

const char* verdictText(Probe::Verdict verdict) {
  switch (verdict) {
    case Probe::Answers:
      return "a hand control in programming mode answers";
    case Probe::CannotOpen:
      return "cannot be opened";
    case Probe::Skipped:
      return "skipped";
    case Probe::Silent:
      break;
  }
  return "no answer";
}

// The probe's verdict as ports --probe prints it after the port.
std::string verdictLine(const Probe& probe) {
  if (probe.verdict == Probe::Skipped) return probe.problem;
  if (probe.verdict == Probe::CannotOpen) return "cannot be opened: " + probe.problem;
  return verdictText(probe.verdict);
}

}  // namespace

int runCommand(const CliOptions& options, Console& console) {
  console.setQuiet(options.quiet);
  console.setJson(options.json, options.jsonProgress);
  console.setVerbose(options.verbose);
  QJsonObject result;
  const int code = runOnSession(options, console, result);
  if (options.json)
    console.printJson(resultJsonLine(result, commandWord(options.command), code, console.messages()));
  return code;
}

int findHandControl(CliSession& session, std::string& port) {
  std::vector<SerialPortEntry> answering;
  const std::vector<std::string> consoles = consoleDevices();
  for (const SerialPortEntry& entry : listSerialPorts(session.folder)) {
    if (probePort(session, entry, consoles).verdict == Probe::Answers) answering.push_back(entry);
  }
  if (answering.size() == 1) {
    port = answering[0].device;
    if (!session.console.quiet()) {
      session.console.info("A hand control in programming mode answers on " + answering[0].name + " (" +
                           answering[0].device + ").");
    }
    return kExitSuccess;
  }
  if (answering.empty()) {
    session.console.warning(
        "pylorn-cli: --port auto: no hand control in programming mode answered on any port.");
    return kExitNoHandControl;
  }
  std::string names;
  for (const SerialPortEntry& entry : answering) names += (names.empty() ? "" : ", ") + entry.name;
  session.console.warning("pylorn-cli: --port auto: a hand control answers on " + names +
                          "; choose one with --port.");
  return kExitBadInput;
}

int runPorts(CliSession& session, bool probe) {
  const std::vector<SerialPortEntry> ports = listSerialPorts(session.folder);
  if (ports.empty()) session.console.info("No serial ports found.");
  QJsonArray listed;
  const std::vector<std::string> consoles = probe ? consoleDevices() : std::vector<std::string>();
  bool found = false;
  for (const SerialPortEntry& entry : ports) {
    QJsonObject json = portJson(entry);
    if (!probe) {
      session.console.info(entry.text);
      listed.append(json);
      continue;
    }
    const Probe answer = probePort(session, entry, consoles);
    found = found || answer.verdict == Probe::Answers;
    json.insert("probe", verdictText(answer.verdict));
    if (!answer.problem.empty()) json.insert("problem", jsonText(answer.problem));
    listed.append(json);
    session.console.info(entry.text + "  -- " + verdictLine(answer));
  }
  session.result.insert("ports", listed);
  if (!probe) return kExitSuccess;
  if (!found)
    session.console.warning("pylorn-cli: no hand control in programming mode answered on any port.");
  return found ? kExitSuccess : kExitNoHandControl;
}
