#include "cli/commands.h"

#include <filesystem>
#include <system_error>

#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/session.h"
#include "engine/commport.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "engine/portproblems.h"
#include "platform/programfolder.h"
#include "platform/qt/qtserialport.h"
#include "platform/serialdevices.h"

namespace fs = std::filesystem;

namespace {

std::string absolute(const std::string& path) {
  std::error_code error;
  const fs::path full = fs::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// A firmware file as the user named it: from the current folder, or else, for a bare name,
// from the program's folder, where downloads and the wizard's firmware files live.
std::string firmwarePath(const std::string& file, const std::string& folder) {
  std::error_code error;
  if (fs::exists(file, error) || file.find('/') != std::string::npos) return absolute(file);
  const fs::path inFolder = fs::path(folder) / file;
  return fs::exists(inFolder, error) ? inFolder.string() : absolute(file);
}

// A device path is made whole now, while relative paths still mean the launch folder; a COM
// name stays, for the port map to turn into a device from the program's folder.
std::string portName(const std::string& port) {
  return port.find('/') != std::string::npos ? absolute(port) : port;
}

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

}  // namespace

int runCommand(const CliOptions& options, Console& console) {
  bool folderOk = false;
  const std::string folder = programFolderFor(options, console, folderOk);
  if (!folderOk) return kExitBadInput;
  std::string file;
  if (!options.file.empty())
    file = options.command == CliCommand::Read ? absolute(options.file) : firmwarePath(options.file, folder);
  const std::string port = portName(options.port);

  CliSession session(console, folder);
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

int runPorts(CliSession& session, bool probe) {
  const std::vector<SerialPortEntry> ports = listSerialPorts(session.folder);
  if (ports.empty()) session.console.info("No serial ports found.");
  if (!probe) {
    for (const SerialPortEntry& entry : ports) session.console.info(entry.text);
    return kExitSuccess;
  }
  // One ping each, with its documented second; a port that will not open says why. A command
  // written into the console's port or a port another program holds would reach whoever listens
  // there, so those are only named.
  const std::vector<std::string> consoles = consoleDevices();
  bool found = false;
  for (const SerialPortEntry& entry : ports) {
    std::string verdict = probeSkipReason(entry.device, consoles);
    if (!verdict.empty()) {
      session.console.info(entry.text + "  -- " + verdict);
      continue;
    }
    if (!session.link.openPort(entry.device)) {
      verdict =
          "cannot be opened: " + openFailureAdvice(entry.name, entry.device, session.link.lastOpenError());
    } else if (session.link.PingHC()) {
      verdict = "a hand control in programming mode answers";
      found = true;
    } else {
      verdict = "no answer";
    }
    session.link.closePort();
    session.console.info(entry.text + "  -- " + verdict);
  }
  if (!found)
    session.console.warning("pylorn-cli: no hand control in programming mode answered on any port.");
  return found ? kExitSuccess : kExitNoHandControl;
}
