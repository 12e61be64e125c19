#pragma once

#include <string>
#include <vector>

// The command line of pylorn-cli, read without touching anything else.
enum class CliCommand { None, Ports, Status, Program, Verify, Catalogue, Download, Read, History };

// The port that means "the one port where a hand control answers".
constexpr char kAutoPort[] = "auto";

struct CliOptions {
  CliCommand command = CliCommand::None;
  bool help = false;  // with a command: that command's usage ("help COMMAND", "COMMAND --help")
  bool version = false;
  std::string file;           // program, verify, read: the firmware file as given
  std::string name;           // download: the catalogue entry's name
  std::string port;           // status, program, verify, read: a COM name, a device path or "auto";
                              // empty for the default (PYLORN_PORT, else the settings' COMPORT)
  std::string folder;         // the program's folder to use instead of the wizard's; empty for that one
  bool force = false;         // program: go on with a release the version table does not know
  bool fast = false;          // verify: compare block sums only
  bool probe = false;         // ports: ping the hand control on each
  int retries = 3;            // program: how often an unacknowledged run is sent again
  bool json = false;          // one JSON object on standard output instead of the text
  bool jsonProgress = false;  // program, verify, read: a JSON object per progress line too
  bool verbose = false;       // the trace lines on standard error as they are written
  bool quiet = false;         // only errors and the result
  std::string record;         // where the serial line is recorded; empty for the settings' RECORD
};

struct ParsedArguments {
  CliOptions options;
  std::string error;  // empty when the command line is usable
  bool ok() const { return error.empty(); }
};

// Reads `args` (without the program's own name). Options may stand before or after the command
// and take their value as the next word or after "=" (a short one also joined: -pCOM1). With
// --help (or else --version) anywhere, the rest is not checked; "help COMMAND" and
// "COMMAND --help" ask for that command's usage. Otherwise a missing command, an unknown or
// misplaced option, a missing or extra operand, or a --retries that is not a number from 0 to
// 100 is an error. A missing --port is not: the command falls back on the default port.
ParsedArguments parseArguments(const std::vector<std::string>& args);

// The text --help prints: commands, options and exit codes.
std::string usageText();

// The usage of one command: its lines of usageText(), then the options every command takes.
std::string usageText(CliCommand command);

// The command's word ("status"); "" for CliCommand::None.
std::string commandWord(CliCommand command);
