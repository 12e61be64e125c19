/*
 * Turns the command-line words into ParsedArguments. sortArguments expands short options and
 * splits the words into operands and Given options; help and --version cut the checks short; then
 * the command's CommandRule checks the operand count and, through takeOption, which options apply.
 * The same rule table drives commandWord and the per-command usage, which is cut out of
 * usageText() block by block. Only the first problem found is kept as the error.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <optional>

namespace {

// What each command takes besides the options every command takes (kCommonOptions).
struct CommandRule {
  const char* word;
  CliCommand command;
  // Non-null means the command takes exactly one operand; the text also goes into the "needs"
  // error and the per-command usage header.
  const char* operand;             // "FILE", "NAME" or nullptr
  // Checked by takeOption on top of kCommonOptions, and used by usageText(command) to pick which
  // option blocks to print.
  std::vector<std::string> flags;  // further options it accepts
};

const std::vector<CommandRule>& commandRules() {
  // Built once on first call; each word and each CliCommand appears once, so either ruleFor finds
  // at most one rule.
  static const std::vector<CommandRule> rules = {
      {"ports", CliCommand::Ports, nullptr, {"--probe", "--json"}},
      {"status", CliCommand::Status, nullptr, {"--port", "--json"}},
      {"program",
       CliCommand::Program,
       "FILE",
       {"--port", "--force", "--retries", "--json", "--json-progress"}},
      {"verify", CliCommand::Verify, "FILE", {"--port", "--fast", "--json", "--json-progress"}},
      {"catalogue", CliCommand::Catalogue, nullptr, {"--json"}},
      {"download", CliCommand::Download, "NAME", {}},
      {"read", CliCommand::Read, "FILE", {"--port", "--json", "--json-progress"}},
      {"history", CliCommand::History, nullptr, {"--json"}},
  };
  return rules;
}

// Linear search by word; nullptr for an unknown word, "help" included, which helpAsked handles on
// its own.
const CommandRule* ruleFor(const std::string& word) {
  for (const CommandRule& rule : commandRules()) {
    if (word == rule.word) return &rule;
  }
  return nullptr;
}

// nullptr for CliCommand::None, which has no rule; commandWord and usageText(command) fall back on
// that.
const CommandRule* ruleFor(CliCommand command) {
  for (const CommandRule& rule : commandRules()) {
    if (command == rule.command) return &rule;
  }
  return nullptr;
}

// Options that take a value, either as the next argument or after "=".
const std::vector<std::string> kValueOptions = {"--port", "--retries", "--folder", "--record"};
// Options that take none; they must be given bare, so "--json=1" is not found here and counts as
// unknown.
const std::vector<std::string> kSwitches = {"--force", "--fast",          "--probe",   "--help", "--version",
                                            "--json",  "--json-progress", "--verbose", "--quiet"};
// Accepted by every command, whatever its rule's flags.
const std::vector<std::string> kCommonOptions = {"--folder", "--verbose", "--quiet", "--record"};

// The short options, as the long ones they stand for.
const std::vector<std::pair<std::string, std::string>> kShortOptions = {
    {"-p", "--port"},    {"-f", "--folder"},  {"-h", "--help"},
    {"-V", "--version"}, {"-v", "--verbose"}, {"-q", "--quiet"}};

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// "-p" as "--port", "-pCOM1" as "--port=COM1"; any other word as it is.
std::string longForm(const std::string& arg) {
  // A lone "-", a word not starting with "-", or one already in long form passes unchanged.
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return arg;
  for (const auto& [shortName, longName] : kShortOptions) {
    // The first two characters pick the option; with more after them, only a value option takes
    // the rest as its value, so "-vq" matches nothing and stays as it is, to be reported unknown.
    if (arg.compare(0, 2, shortName) != 0) continue;
    if (arg.size() == 2) return longName;
    if (contains(kValueOptions, longName)) return longName + "=" + arg.substr(2);
  }
  return arg;
}

std::optional<int> retriesFrom(const std::string& text) {
  // One to three ASCII digits only, so stoi can neither throw nor overflow: "007" gives 7, while
  // "-1", "1000" and "" give nothing.
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const int value = std::stoi(text);
  // Three digits still reach 999; "101" is refused here.
  if (value > 100) return {};
  return value;
}

// An option as given, with its value when it takes one.
struct Given {
  std::string option;
  // Empty for a switch, and for a value option given as "--port=".
  std::string value;
};

bool givenAny(const std::vector<Given>& given, const std::string& option) {
  return std::any_of(given.begin(), given.end(), [&](const Given& g) { return g.option == option; });
}

// Sorts the arguments into operands and options; the first problem found goes into `error`.
void sortArguments(const std::vector<std::string>& args, std::vector<std::string>& words,
                   std::vector<Given>& given, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    // The long form is examined, but the error message quotes args[i], the word as typed.
    const std::string arg = longForm(args[i]);
    // Words shorter than two characters or not starting with "-" are operands, so "-" alone is
    // one.
    if (arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    // "--port=COM1" splits into "--port" and "COM1"; without "=" the option is the whole word.
    const std::string option = arg.substr(0, equals);
    if (contains(kValueOptions, option)) {
      if (equals != std::string::npos) {
        given.push_back({option, arg.substr(equals + 1)});
      } else if (i + 1 < args.size()) {
        // The next word is taken as the value whatever it looks like, so "--port --json" sets the
        // port to "--json".
        given.push_back({option, args[++i]});
      } else if (error.empty()) {
        error = "option " + option + " needs a value";
      }
    } else if (contains(kSwitches, arg)) {
      given.push_back({arg, ""});
    } else if (error.empty()) {
      error = "unknown option " + args[i];
    }
  }
}

// "help", "help COMMAND" or "COMMAND --help": the usage asked for, whatever else is wrong.
bool helpAsked(const std::vector<std::string>& words, const std::vector<Given>& given,
               ParsedArguments& parsed) {
  // "help" counts only as the first operand.
  const bool helpWord = !words.empty() && words[0] == "help";
  if (!helpWord && !givenAny(given, "--help")) return false;
  // Help wins over any problem sortArguments found.
  parsed.error.clear();
  parsed.options.help = true;
  // The command word sits after "help" or first among the operands: "help program" and "program
  // --help" both give Program; "--help" alone gives the whole usage.
  const size_t at = helpWord ? 1 : 0;
  if (words.size() <= at) return true;
  if (const CommandRule* rule = ruleFor(words[at])) {
    parsed.options.command = rule->command;
  } else if (helpWord) {
    parsed.error = "unknown command " + words[at];
  }
  return true;
}

// Takes one option the command accepts into `options`; the problem, or "" when it is fine.
std::string takeOption(const CommandRule& rule, const Given& g, CliOptions& options) {
  // --help and --version never reach here, since parseArguments returns before taking options when
  // either is given.
  if (!contains(kCommonOptions, g.option) && !contains(rule.flags, g.option))
    return g.option + " does not go with " + rule.word;
  if (g.option == "--folder") {
    // The value is stored even when empty, and a value option given twice keeps the last.
    options.folder = g.value;
    if (g.value.empty()) return "--folder needs a folder";
  } else if (g.option == "--record") {
    options.record = g.value;
    if (g.value.empty()) return "--record needs a file";
  } else if (g.option == "--port") {
    options.port = g.value;
    if (g.value.empty()) return "--port needs a port";
  } else if (g.option == "--retries") {
    const std::optional<int> retries = retriesFrom(g.value);
    if (!retries) return "--retries needs a number from 0 to 100";
    options.retries = *retries;
  } else {
    // Each switch sets its own flag and leaves the others; --json-progress also sets json.
    options.force |= g.option == "--force";
    options.fast |= g.option == "--fast";
    options.probe |= g.option == "--probe";
    options.json |= g.option == "--json" || g.option == "--json-progress";
    options.jsonProgress |= g.option == "--json-progress";
    options.verbose |= g.option == "--verbose";
    options.quiet |= g.option == "--quiet";
  }
  return "";
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  CliOptions& options = parsed.options;
  std::vector<std::string> words;
  std::vector<Given> given;
  sortArguments(args, words, given, parsed.error);
  // Checked before --version, so "--help --version" shows the usage.
  if (helpAsked(words, given, parsed)) return parsed;
  if (givenAny(given, "--version")) {
    options.version = true;
    parsed.error.clear();
    return parsed;
  }
  // A problem from sorting counts only now, after help and version had their chance.
  if (!parsed.ok()) return parsed;
  if (words.empty()) {
    parsed.error = "no command given";
    return parsed;
  }
  const CommandRule* rule = ruleFor(words[0]);
  if (!rule) {
    parsed.error = "unknown command " + words[0];
    return parsed;
  }
  options.command = rule->command;

  // words[0] is the command; the rest are operands, of which a rule wants at most one.
  const size_t operands = words.size() - 1;
  const size_t wanted = rule->operand ? 1 : 0;
  if (operands < wanted) {
    parsed.error = std::string(rule->word) + " needs " + rule->operand;
  } else if (operands > wanted) {
    // Names the first surplus word: "status x" reports "unexpected x", and "program a b" reports
    // "unexpected b".
    parsed.error = "unexpected " + words[wanted + 1];
  } else if (rule->operand) {
    (rule->command == CliCommand::Download ? options.name : options.file) = words[1];
  }
  // Options are taken in command-line order, and the first rejected one stops the loop; an operand
  // error set above stops it before any option is taken.
  for (const Given& g : given) {
    if (!parsed.ok()) break;
    parsed.error = takeOption(*rule, g, options);
  }
  // Each is accepted alone; together they are refused, but only when nothing else was wrong.
  if (parsed.ok() && options.verbose && options.quiet)
    parsed.error = "--verbose and --quiet exclude each other";
  return parsed;
}

std::string commandWord(CliCommand command) {
  const CommandRule* rule = ruleFor(command);
  // "" when there is no rule, i.e. for None.
  return rule ? rule->word : "";
}

std::string usageText() {
  // usageText(command) cuts this layout up, so it must hold: entries start within ten columns,
  // continuation lines are indented ten or more, each option's first "--" word is its long name,
  // and a blank line ends the Options section.
  return "Usage: pylorn-cli COMMAND [OPTIONS]\n"
         "Updates the firmware of the hand control from a terminal, with the same engine, settings,\n"
         "version table and update server as the Pylorn wizard.\n"
         "\n"
         "Commands:\n"
         "  ports [--probe]             list the serial ports (COM name, device, description);\n"
         "                              --probe asks each whether a hand control in programming\n"
         "                              mode answers there\n"
         "  status --port PORT          show the status report of the hand control\n"
         "  program FILE --port PORT [--force] [--retries N]\n"
         "                              check FILE, erase and program the hand control, then\n"
         "                              compare block sums; --force programs a release that the\n"
         "                              version table does not know; a run that is not\n"
         "                              acknowledged is sent again up to N times (default 3)\n"
         "  verify FILE --port PORT [--fast]\n"
         "                              compare the hand control with FILE, every byte (or block\n"
         "                              sums with --fast); every difference is listed and counted\n"
         "  catalogue                   fetch the update catalogue, refresh the version table and\n"
         "                              list the firmware files (name, date, size, Local/Remote)\n"
         "  download NAME               download NAME's firmware file and description\n"
         "  read FILE --port PORT       read the hand control's firmware back and save it as the\n"
         "                              firmware file FILE (only when every block was read)\n"
         "  history                     list the operations done on hand controls\n"
         "\n"
         "Options:\n"
         "  -p, --port PORT             the port of the hand control (see PORT below)\n"
         "  -f, --folder DIR            use DIR as the program's folder (settings, version table,\n"
         "                              firmware files, ports/ links) instead of the wizard's\n"
         "      --json                  print the result as one JSON object on standard output\n"
         "                              (fields in pylorn-cli(1), JSON OUTPUT); messages go into\n"
         "                              it, errors to standard error as well\n"
         "      --json-progress         with --json, also one JSON object per line for progress\n"
         "  -v, --verbose               print the trace lines on standard error as they are written\n"
         "  -q, --quiet                 print only errors and the result, no progress\n"
         "      --record FILE           write every byte that passes the serial line, each way,\n"
         "                              with its time, to FILE (a line recording, see README)\n"
         "  -h, --help                  show this text; help COMMAND or COMMAND --help shows\n"
         "                              that command's usage\n"
         "  -V, --version               show the program's version\n"
         "\n"
         "PORT is a COM name (COM1 to COM16 mapped as the wizard maps them, COM17 and up for other\n"
         "serial devices, as \"pylorn-cli ports\" lists them) or a device path.\n"
         "Without --port, the port is the one PYLORN_PORT names, else the settings' COMPORT.\n"
         "--port auto asks every port (as ports --probe does) and takes the one port where a hand\n"
         "control in programming mode answers; it refuses when none or more than one answers.\n"
         "FILE is looked for in the current folder, then in the program's folder (read writes\n"
         "it in the current folder, or where its path says).\n"
         "Ctrl+C while programming stops before the next run of blocks, which leaves the hand\n"
         "control in programming mode until it is programmed again; while verifying it stops the\n"
         "verification. A second Ctrl+C ends at once.\n"
         "\n"
         "Exit codes:\n"
         "  0  success\n"
         "  1  verification found differences or was stopped, or programming failed\n"
         "  2  bad usage, or a firmware file that is missing, the wrong size or invalid\n"
         "     (or not in the version table, without --force)\n"
         "  3  the port cannot be opened, the hand control does not answer, or the connection\n"
         "     to it was lost\n"
         "  4  the update server cannot be reached, or the catalogue or a download did not\n"
         "     arrive whole\n"
         "  5  a file could not be written (a full disk, a read-only or missing folder); what\n"
         "     was there before is kept\n";
}

namespace {

// The lines of `text` as blocks: a line that starts within the first ten columns, with the
// deeper-indented lines that continue it.
std::vector<std::string> blocksOf(const std::string& text) {
  // Each line keeps its own "\n"; a last line without one runs to the end of the text.
  std::vector<std::string> blocks;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at + 1);
    const size_t indent = line.find_first_not_of(' ');
    // A blank line, or one indented less than ten columns, starts a block, and the first line
    // always does. For example, "  program FILE ..." at column 2 starts one, and the column-30
    // lines under it join it.
    if (blocks.empty() || indent == std::string::npos || indent < 10) {
      blocks.push_back(line);
    } else {
      blocks.back() += line;
    }
    at = end + 1;
  }
  return blocks;
}

// The first long option a block of the options names ("--port"); "" when none.
std::string optionOf(const std::string& block) {
  // "  -p, --port PORT ..." gives "--port", the name ending at a space, comma or newline; with
  // none of those it runs to the end of the block.
  const size_t at = block.find("--");
  if (at == std::string::npos) return "";
  return block.substr(at, block.find_first_of(" ,\n", at) - at);
}

}  // namespace

std::string usageText(CliCommand command) {
  const CommandRule* rule = ruleFor(command);
  // None, which has no rule, gets the whole usage.
  if (!rule) return usageText();
  const std::string word = std::string("  ") + rule->word;
  std::string usage = "Usage: pylorn-cli " + std::string(rule->word) + (rule->operand ? " " : "") +
                      (rule->operand ? rule->operand : "") + " [OPTIONS]\n\n";
  bool inOptions = false;
  for (const std::string& block : blocksOf(usageText())) {
    // True from the "Options:" block up to the next blank line, so a "--port" mentioned under
    // Commands or in the PORT paragraph never counts.
    inOptions = block == "Options:\n" || (inOptions && block != "\n");
    // The block must start with two spaces and the word, followed by a space or newline, so a
    // command word cannot match a longer word that it begins.
    const bool commandBlock =
        block.compare(0, word.size(), word) == 0 && (block[word.size()] == ' ' || block[word.size()] == '\n');
    const std::string option = optionOf(block);
    // --help's block is always kept, and so are the common options' blocks. For example, download
    // has no flags and shows --folder, --verbose, --quiet, --record and --help.
    const bool optionBlock = inOptions && (contains(rule->flags, option) ||
                                           contains(kCommonOptions, option) || option == "--help");
    // The Options header follows the command's block; the option blocks land after it because the
    // Options section comes after the Commands section in usageText().
    if (commandBlock) usage += block + "\nOptions:\n";
    if (optionBlock) usage += block;
  }
  return usage + "\nExit codes and PORT: pylorn-cli --help.\n";
}
