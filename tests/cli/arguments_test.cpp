/*
 * Tests the command-line parser and its help text. A table of argument lists gives, for each,
 * either the exact error text parseArguments must return or the options it must yield, and these
 * are compared field by field. Further tests check that usageText, both whole and for one command,
 * shows the commands, exit codes and options it should and hides the ones it should not. The last
 * test scans the help for option names with a small scanner and requires each name to stand as a
 * whole word in the manual page and in the bash completion script, both read from the source tree.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// One case of the table: an empty error means the arguments must be accepted and the parsed
// options must equal expected; a non-empty error must match exactly, and expected is then left at
// its default and never read.
struct ParseRow {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // empty: accepted
  CliOptions expected = {};
};

// Builds the expected options from a default-constructed CliOptions, so every field a row does not
// set must come out of the parser at its default value; "program retries default 3" sets only file
// and port, so the parsed retries must equal that of a fresh CliOptions.
CliOptions with(CliCommand command, std::function<void(CliOptions&)> set = {}) {
  CliOptions options;
  options.command = command;
  if (set) set(options);
  return options;
}

TEST(CliArguments, Table) {
  const std::vector<ParseRow> rows = {
      {"ports", {"ports"}, "", with(CliCommand::Ports)},
      {"status with a COM name",
       {"status", "--port", "COM3"},
       "",
       with(CliCommand::Status, [](CliOptions& o) { o.port = "COM3"; })},
      {"value after =",
       {"status", "--port=/dev/ttyUSB0"},
       "",
       with(CliCommand::Status, [](CliOptions& o) { o.port = "/dev/ttyUSB0"; })},
      {"program with everything, options first",
       {"--folder", "/srv/p", "--force", "program", "--retries", "0", "fw.bin", "--port", "COM1"},
       "",
       with(CliCommand::Program,
            [](CliOptions& o) {
              // Options given before the command word still apply to it, and --retries 0 is the
              // low end of the range accepted (the rows below refuse -1 and 101).
              o.file = "fw.bin";
              o.port = "COM1";
              o.folder = "/srv/p";
              o.force = true;
              o.retries = 0;
            })},
      {"program retries default 3",
       {"program", "fw.bin", "--port", "COM1"},
       "",
       with(CliCommand::Program,
            [](CliOptions& o) {
              o.file = "fw.bin";
              o.port = "COM1";
            })},
      {"verify fast",
       {"verify", "fw.bin", "--fast", "--port", "COM2"},
       "",
       with(CliCommand::Verify,
            [](CliOptions& o) {
              o.file = "fw.bin";
              o.port = "COM2";
              o.fast = true;
            })},
      {"catalogue",
       {"catalogue", "--folder=x"},
       "",
       with(CliCommand::Catalogue, [](CliOptions& o) { o.folder = std::string("x"); })},  // GCC 12 -Wrestrict
      {"download",
       {"download", "GT-4.06"},
       "",
       with(CliCommand::Download, [](CliOptions& o) { o.name = "GT-4.06"; })},
      {"help wins over errors, for the command given",
       {"program", "--bogus", "-h"},
       "",
       [] {
         // The unknown --bogus produces no error once -h is present, and the command named before
         // it is kept, so help is for program.
         CliOptions o;
         o.help = true;
         o.command = CliCommand::Program;
         return o;
       }()},
      {"help COMMAND",
       {"help", "verify"},
       "",
       [] {
         // After help, the operand names the command and does not count as a file.
         CliOptions o;
         o.help = true;
         o.command = CliCommand::Verify;
         return o;
       }()},
      {"help alone",
       {"help"},
       "",
       [] {
         // With no command word after help, command keeps its default.
         CliOptions o;
         o.help = true;
         return o;
       }()},
      {"help for an unknown command", {"help", "flash"}, "unknown command flash"},
      {"short options, value apart and joined",
       {"read", "-p", "COM2", "-f/srv/p", "old.bin"},
       "",
       with(CliCommand::Read,
            [](CliOptions& o) {
              // -p takes the next argument, -f takes the rest of its own argument, and the
              // remaining operand becomes the file.
              o.file = "old.bin";
              o.port = "COM2";
              o.folder = "/srv/p";
            })},
      {"-V",
       {"-V"},
       "",
       [] {
         // -V needs no command: it is accepted without the "no command given" error.
         CliOptions o;
         o.version = true;
         return o;
       }()},
      {"json with progress, verbose",
       {"verify", "fw.bin", "--json-progress", "-v"},
       "",
       with(CliCommand::Verify,
            [](CliOptions& o) {
              // No --port is given, yet verify is accepted; a missing port falls to the default
              // port, as the status and program rows show.
              o.file = "fw.bin";
              o.json = true;
              o.jsonProgress = true;
              o.verbose = true;
            })},
      {"json and quiet on history",
       {"history", "--json", "-q"},
       "",
       with(CliCommand::History,
            [](CliOptions& o) {
              o.json = true;
              o.quiet = true;
            })},
      {"port auto",
       {"status", "-p", "auto"},
       "",
       with(CliCommand::Status, [](CliOptions& o) { o.port = "auto"; })},
      {"status without port: the default port", {"status"}, "", with(CliCommand::Status)},
      {"--json does not go with download", {"download", "X", "--json"}, "--json does not go with download"},
      {"--json-progress has no progress in status",
       {"status", "--json-progress"},
       "--json-progress does not go with status"},
      {"verbose and quiet", {"ports", "-v", "-q"}, "--verbose and --quiet exclude each other"},
      {"empty port", {"status", "--port="}, "--port needs a port"},
      {"unknown short option", {"ports", "-x"}, "unknown option -x"},
      {"nothing", {}, "no command given"},
      {"unknown command", {"flash"}, "unknown command flash"},
      {"unknown option", {"ports", "--loud"}, "unknown option --loud"},
      {"option without value", {"status", "--port"}, "option --port needs a value"},
      {"program without file", {"program", "--port", "COM1"}, "program needs FILE"},
      {"program without port: the default port",
       {"program", "fw.bin"},
       "",
       with(CliCommand::Program, [](CliOptions& o) { o.file = "fw.bin"; })},
      {"two files", {"verify", "a.bin", "b.bin", "--port", "COM1"}, "unexpected b.bin"},
      {"operand where none goes", {"ports", "COM1"}, "unexpected COM1"},
      {"download without name", {"download"}, "download needs NAME"},
      {"--fast with program",
       {"program", "fw.bin", "--port", "COM1", "--fast"},
       "--fast does not go with program"},
      {"--force with verify",
       {"verify", "fw.bin", "--port", "COM1", "--force"},
       "--force does not go with verify"},
      {"--port with catalogue", {"catalogue", "--port", "COM1"}, "--port does not go with catalogue"},
      {"retries not a number",
       {"program", "f", "--port", "C", "--retries", "x"},
       "--retries needs a number from 0 to 100"},
      {"retries negative",
       {"program", "f", "--port", "C", "--retries=-1"},
       "--retries needs a number from 0 to 100"},
      {"retries too many",
       {"program", "f", "--port", "C", "--retries", "101"},
       "--retries needs a number from 0 to 100"},
      {"empty folder", {"ports", "--folder="}, "--folder needs a folder"},
  };
  for (const ParseRow& row : rows) {
    // Names the row in every failure message from this pass of the loop.
    SCOPED_TRACE(row.name);
    const ParsedArguments parsed = parseArguments(row.args);
    EXPECT_EQ(parsed.error, row.error);
    // A refused row stops after its error check, because its expected options were never filled
    // in.
    if (!row.error.empty()) continue;
    const CliOptions& got = parsed.options;
    const CliOptions& want = row.expected;
    // Each field is compared by hand, so a field added to CliOptions goes unchecked until a line
    // for it is added here.
    EXPECT_EQ(got.command, want.command);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.folder, want.folder);
    EXPECT_EQ(got.force, want.force);
    EXPECT_EQ(got.fast, want.fast);
    EXPECT_EQ(got.retries, want.retries);
    EXPECT_EQ(got.probe, want.probe);
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(got.json, want.json);
    EXPECT_EQ(got.jsonProgress, want.jsonProgress);
    EXPECT_EQ(got.verbose, want.verbose);
    EXPECT_EQ(got.quiet, want.quiet);
  }
}

TEST(CliArguments, HelpDocumentsEveryCommandAndExitCode) {
  const std::string help = usageText();
  for (const char* word :
       {"ports", "status --port PORT", "program FILE --port PORT [--force] [--retries N]",
        "verify FILE --port PORT [--fast]", "catalogue", "download NAME", "--folder DIR"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The two leading spaces are part of each string, so the test also fixes how the exit-code table
  // is indented.
  for (const char* code : {"  0  success", "  1  verification", "  2  bad usage",
                           "  3  the port cannot be opened", "  4  the update server cannot be reached"}) {
    EXPECT_NE(help.find(code), std::string::npos) << code;
  }
}

// A command's usage: its own lines and the options it takes, not those of other commands.
TEST(CliArguments, CommandUsageShowsOnlyWhatTheCommandTakes) {
  // For one command, the text in shown must appear in its usage and the text in hidden must not.
  struct Row {
    CliCommand command;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  const std::vector<Row> rows = {
      {CliCommand::Status,
       {"Usage: pylorn-cli status [OPTIONS]", "  status --port PORT", "--json ", "--quiet"},
       {"--json-progress", "--retries", "  program", "--version"}},
      {CliCommand::Program,
       {"Usage: pylorn-cli program FILE [OPTIONS]", "acknowledged is sent again", "--json-progress",
        "--folder"},
       {"  verify", "--probe"}},
      {CliCommand::Download, {"  download NAME", "--verbose"}, {"--json", "--port"}},
  };
  for (const Row& row : rows) {
    const std::string usage = usageText(row.command);
    SCOPED_TRACE(usage);
    for (const std::string& text : row.shown) EXPECT_NE(usage.find(text), std::string::npos) << text;
    for (const std::string& text : row.hidden) EXPECT_EQ(usage.find(text), std::string::npos) << text;
  }
  // Without a command, the usage is the full one.
  EXPECT_EQ(usageText(CliCommand::None), usageText());
}

std::string readSource(const std::string& relative) {
  // A missing file leaves the stream failed and the returned string empty, so the checks that use
  // it fail instead of stopping the test.
  std::ifstream in(std::string(PYLORN_SOURCE_DIR) + "/" + relative);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The options a text names: "-x" or "--long-name" after a space, "[", "," or a line's start.
std::set<std::string> optionsIn(const std::string& text) {
  std::set<std::string> options;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    // A '-' inside a word, as in pylorn-cli, is skipped because only a space, '[', ',' or newline
    // may come before an option.
    if (text[at] != '-' || (at > 0 && std::string(" [,\n").find(text[at - 1]) == std::string::npos)) continue;
    // end first points past one dash or two, so "--json" and "-p" are both found.
    size_t end = at + (text[at + 1] == '-' ? 2 : 1);
    // The first letter after the dashes may be a capital, as in -V; a lone "-" or "--" followed by
    // a non-letter is no option.
    if (end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) continue;
    // Later characters must be lowercase letters or '-': in "[--json-progress]" the scan stops at
    // ']', giving "--json-progress", and in "-p PORT" it stops at the space, giving "-p".
    for (++end;
         end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-');)
      ++end;
    options.insert(text.substr(at, end - at));
    // Skipping to the end keeps the dashes inside an option already taken from being read as a new
    // option.
    at = end;
  }
  return options;
}

// True when `word` stands in `text` with no character of `joined` right before or after it.
bool standsAlone(const std::string& text, const std::string& word, const std::string& joined) {
  // Each occurrence is tried, searching again from at + 1, so a word found first inside a longer
  // one can still match later on its own.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    const bool freeBefore = at == 0 || joined.find(text[at - 1]) == std::string::npos;
    const bool freeAfter = end == text.size() || joined.find(text[end]) == std::string::npos;
    if (freeBefore && freeAfter) return true;
  }
  return false;
}

// Every option --help names is in the manual page and in the bash completion.
TEST(CliArguments, EveryOptionIsInTheManualPageAndTheCompletion) {
  const std::set<std::string> options = optionsIn(usageText());
  // These checks confirm the scanner itself finds both the long and the short forms before the
  // names are looked up in the other files.
  for (const char* expected : {"--json", "--json-progress", "-p", "-f", "-v", "--verbose", "-q", "-V"})
    EXPECT_TRUE(options.count(expected)) << expected;
  const std::string manual = readSource("dist/man/pylorn-cli.1");
  const std::string completion = readSource("dist/bash-completion/pylorn-cli");
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (const std::string& name : options) {
    std::string escaped;  // the manual page writes each '-' as "\-"
    for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(standsAlone(manual, escaped, letters + "-")) << name << " in the manual page";
    // The completion's joined set also holds '_' and '=', so "--port" inside "--port=" or a shell
    // name containing it does not count as a match.
    EXPECT_TRUE(standsAlone(completion, name, letters + "-_=")) << name << " in the completion";
  }
}

}  // namespace
