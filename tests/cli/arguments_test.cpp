#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace {

struct ParseRow {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // empty: accepted
  CliOptions expected = {};
};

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
      {"help wins over errors",
       {"program", "--bogus", "-h"},
       "",
       [] {
         CliOptions o;
         o.help = true;
         return o;
       }()},
      {"nothing", {}, "no command given"},
      {"unknown command", {"flash"}, "unknown command flash"},
      {"unknown option", {"ports", "--verbose"}, "unknown option --verbose"},
      {"option without value", {"status", "--port"}, "option --port needs a value"},
      {"status without port", {"status"}, "status needs --port PORT"},
      {"program without file", {"program", "--port", "COM1"}, "program needs FILE"},
      {"program without port", {"program", "fw.bin"}, "program needs --port PORT"},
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
    SCOPED_TRACE(row.name);
    const ParsedArguments parsed = parseArguments(row.args);
    EXPECT_EQ(parsed.error, row.error);
    if (!row.error.empty()) continue;
    const CliOptions& got = parsed.options;
    const CliOptions& want = row.expected;
    EXPECT_EQ(got.command, want.command);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.folder, want.folder);
    EXPECT_EQ(got.force, want.force);
    EXPECT_EQ(got.fast, want.fast);
    EXPECT_EQ(got.retries, want.retries);
  }
}

TEST(CliArguments, HelpDocumentsEveryCommandAndExitCode) {
  const std::string help = usageText();
  for (const char* word :
       {"ports", "status --port PORT", "program FILE --port PORT [--force] [--retries N]",
        "verify FILE --port PORT [--fast]", "catalogue", "download NAME", "--folder DIR"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  for (const char* code : {"  0  success", "  1  verification", "  2  bad usage",
                           "  3  the port cannot be opened", "  4  the update server cannot be reached"}) {
    EXPECT_NE(help.find(code), std::string::npos) << code;
  }
}

}  // namespace
