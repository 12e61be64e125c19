#pragma once

#include "cli/arguments.h"

class Console;
struct CliSession;

// Runs the command `options` names and returns the exit code (cli/exitcodes.h). Relative file,
// folder and port paths are taken from the current folder, before the program's folder becomes
// the current one.
int runCommand(const CliOptions& options, Console& console);

// The commands, on a session whose start-up has run. `file` is a full path; `port` a COM name
// or a full device path.
// Lists the ports; with `probe`, pings each (exit 3 when no hand control answers anywhere).
int runPorts(CliSession& session, bool probe);
// --port auto: asks every port and sets `port` to the device of the one where a hand control
// answers. 3 when none answers, 2 when more than one does (the user must choose).
int findHandControl(CliSession& session, std::string& port);
int runStatus(CliSession& session, const std::string& port);
int runProgram(CliSession& session, const std::string& file, const std::string& port, bool force,
               int retries);
int runVerify(CliSession& session, const std::string& file, const std::string& port, bool fast);
int runCatalogue(CliSession& session);
int runDownload(CliSession& session, const std::string& name);
int runRead(CliSession& session, const std::string& file, const std::string& port);
int runHistory(CliSession& session);
