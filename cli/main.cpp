// pylorn-cli: the firmware updater for a terminal and for scripts.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "platform/files.h"
#include "platform/qt/eventloop.h"
#include "platform/terminal.h"
#include "platform/version.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedArguments parsed = parseArguments(args);
  // Help is honoured only for a command line that parsed, so a bad line with --help still gets the
  // error below; --version is checked before ok() and so answers even when parsing failed.
  if (parsed.options.help && parsed.ok()) {
    std::cout << usageText(parsed.options.command);
    return kExitSuccess;
  }
  if (parsed.options.version) {
    std::cout << versionLine() << "\n";
    return kExitSuccess;
  }
  if (!parsed.ok()) {
    std::cerr << "pylorn-cli: " << parsed.error << "\nTry 'pylorn-cli --help'.\n";
    return kExitBadInput;
  }
  // This set-up runs only for a well-formed command, and before QCoreApplication is built; the
  // command's return value becomes the process exit code.
  useQtEventLoop();
  failWritesPastTheSizeLimit();
  QCoreApplication app(argc, argv);
  // The last argument tells the console whether standard output is a terminal.
  Console console(std::cout, std::cerr, standardOutputIsTerminal());
  return runCommand(parsed.options, console);
}
