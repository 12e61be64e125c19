#include "cli/arguments.h"

#include <algorithm>
#include <optional>

namespace {

// What each command takes besides --folder and --help.
struct CommandRule {
  const char* word;
  CliCommand command;
  const char* operand;  // "FILE", "NAME" or nullptr
  bool needsPort;
  std::vector<std::string> flags;  // further options it accepts
};

const std::vector<CommandRule>& commandRules() {
  static const std::vector<CommandRule> rules = {
      {"ports", CliCommand::Ports, nullptr, false, {"--probe"}},
      {"status", CliCommand::Status, nullptr, true, {"--port"}},
      {"program", CliCommand::Program, "FILE", true, {"--port", "--force", "--retries"}},
      {"verify", CliCommand::Verify, "FILE", true, {"--port", "--fast"}},
      {"catalogue", CliCommand::Catalogue, nullptr, false, {}},
      {"download", CliCommand::Download, "NAME", false, {}},
      {"read", CliCommand::Read, "FILE", true, {"--port"}},
      {"history", CliCommand::History, nullptr, false, {}},
  };
  return rules;
}

const CommandRule* ruleFor(const std::string& word) {
  for (const CommandRule& rule : commandRules()) {
    if (word == rule.word) return &rule;
  }
  return nullptr;
}

const std::vector<std::string> kValueOptions = {"--port", "--retries", "--folder"};
const std::vector<std::string> kSwitches = {"--force", "--fast", "--probe", "--help", "-h", "--version"};

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::optional<int> retriesFrom(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const int value = std::stoi(text);
  if (value > 100) return {};
  return value;
}

// An option as given, with its value when it takes one.
struct Given {
  std::string option;
  std::string value;
};

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  CliOptions& options = parsed.options;
  std::vector<std::string> words;
  std::vector<Given> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string option = arg.substr(0, equals);
    if (contains(kValueOptions, option)) {
      if (equals != std::string::npos) {
        given.push_back({option, arg.substr(equals + 1)});
      } else if (i + 1 < args.size()) {
        given.push_back({option, args[++i]});
      } else {
        parsed.error = "option " + option + " needs a value";
      }
    } else if (contains(kSwitches, arg)) {
      given.push_back({arg == "-h" ? "--help" : arg, ""});
    } else {
      parsed.error = "unknown option " + arg;
    }
  }
  if (std::any_of(given.begin(), given.end(), [](const Given& g) { return g.option == "--help"; })) {
    options.help = true;
    parsed.error.clear();
    return parsed;
  }
  if (std::any_of(given.begin(), given.end(), [](const Given& g) { return g.option == "--version"; })) {
    options.version = true;
    parsed.error.clear();
    return parsed;
  }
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

  const size_t operands = words.size() - 1;
  const size_t wanted = rule->operand ? 1 : 0;
  if (operands < wanted) {
    parsed.error = std::string(rule->word) + " needs " + rule->operand;
  } else if (operands > wanted) {
    parsed.error = "unexpected " + words[wanted + 1];
  } else if (rule->operand) {
    (rule->command == CliCommand::Download ? options.name : options.file) = words[1];
  }

  for (const Given& g : given) {
    if (!parsed.ok()) break;
    if (g.option != "--folder" && !contains(rule->flags, g.option)) {
      parsed.error = g.option + " does not go with " + rule->word;
    } else if (g.option == "--folder") {
      options.folder = g.value;
      if (g.value.empty()) parsed.error = "--folder needs a folder";
    } else if (g.option == "--port") {
      options.port = g.value;
    } else if (g.option == "--force") {
      options.force = true;
    } else if (g.option == "--fast") {
      options.fast = true;
    } else if (g.option == "--probe") {
      options.probe = true;
    } else if (g.option == "--retries") {
      const std::optional<int> retries = retriesFrom(g.value);
      if (retries) {
        options.retries = *retries;
      } else {
        parsed.error = "--retries needs a number from 0 to 100";
      }
    }
  }
  if (parsed.ok() && rule->needsPort && options.port.empty()) {
    parsed.error = std::string(rule->word) + " needs --port PORT";
  }
  return parsed;
}

std::string usageText() {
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
         "  --folder DIR                use DIR as the program's folder (settings, version table,\n"
         "                              firmware files, ports/ links) instead of the wizard's\n"
         "  -h, --help                  show this text\n"
         "      --version               show the program's version\n"
         "\n"
         "PORT is a COM name (COM1 to COM16 mapped as the wizard maps them, COM17 and up for other\n"
         "serial devices, as \"pylorn-cli ports\" lists them) or a device path.\n"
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
