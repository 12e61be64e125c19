#pragma once

#include <string>
#include <vector>

// The command line of pylorn-cli, read without touching anything else.
enum class CliCommand { None, Ports, Status, Program, Verify, Catalogue, Download, Read, History };

struct CliOptions {
  CliCommand command = CliCommand::None;
  bool help = false;
  bool version = false;
  std::string file;    // program, verify, read: the firmware file as given
  std::string name;    // download: the catalogue entry's name
  std::string port;    // status, program, verify, read: a COM name or a device path
  std::string folder;  // the program's folder to use instead of the wizard's; empty for that one
  bool force = false;  // program: go on with a release the version table does not know
  bool fast = false;   // verify: compare block sums only
  bool probe = false;  // ports: ping the hand control on each
  int retries = 3;     // program: how often an unacknowledged run is sent again
};

struct ParsedArguments {
  CliOptions options;
  std::string error;  // empty when the command line is usable
  bool ok() const { return error.empty(); }
};

// Reads `args` (without the program's own name). Options may stand before or after the command
// and take their value as the next word or after "=". With --help (or else --version) anywhere,
// the rest is not checked. Otherwise a missing command, an unknown or misplaced option, a missing or extra
// operand, a missing --port or a --retries that is not a number from 0 to 100 is an error.
ParsedArguments parseArguments(const std::vector<std::string>& args);

// The text --help prints: commands, options and exit codes.
std::string usageText();
