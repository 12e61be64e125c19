// pylorn-cli as scripts use it: --json and --json-progress checked against the documented
// fields, the default port, --port auto, --quiet and --verbose, against hcsim on a real
// pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cliprocess.h"
#include "jsonfields.h"
#include "simulatorfixture.h"
#include "support/hcsimprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace jsonfields;

// Adds two things to the simulator fixture: writing its settings file, and running pylorn-cli in
// its folder with extra NAME=VALUE environment entries.
class CliForScripts : public CliOnSimulator {
 protected:
  // Rewrites Pylorn.ini from scratch on each call, so lines from an earlier call never remain. An
  // empty string leaves only the section header.
  void settings(const std::string& lines) const {
    std::ofstream(hcsim.path("Pylorn.ini"), std::ios::binary) << "[PYLORN]\r\n" << lines;
  }
  CliRun run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const {
    // inFolder points every run at the simulator's folder, where the settings, history and port
    // links are.
    return CliRun(inFolder(args), environment);
  }
};

// Runs status, program, verify, read, history and ports one after another on the same simulator,
// so the history count below depends on this order.
TEST_F(CliForScripts, EveryHandControlCommandPrintsItsDocumentedFields) {
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50"}));

  const CliRun status = run({"status", "-p", "COM1", "--json"});
  EXPECT_EQ(status.exitCode, 0) << status.errors();
  const QJsonObject statusResult = resultIn(status.output(), {"port", "device", "hand_control", "report"}, 0);
  expectFields(statusResult["hand_control"].toObject(), kHandControl, "status: hand_control");
  EXPECT_EQ(statusResult["port"].toString(), "COM1");
  EXPECT_TRUE(statusResult["report"].toString().contains("Hand Control"));

  // Progress first, one object a line, then the result.
  const CliRun program = run({"program", image, "-p", "COM1", "--json-progress"});
  EXPECT_EQ(program.exitCode, 0) << program.errors();
  std::vector<QJsonObject> lines = objectsIn(program.output());
  // More than three lines: several progress objects and the final result object.
  ASSERT_GT(lines.size(), 3u);
  // i + 1 < size leaves out the last line, which is the result, not progress.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    expectFields(lines[i], kProgress, "progress line " + std::to_string(i));
    EXPECT_EQ(lines[i]["event"].toString(), "progress");
  }
  // With toInt(-1), a missing or non-integer percent reads as -1 and fails, instead of passing as
  // 0.
  EXPECT_EQ(lines.front()["percent"].toInt(-1), 0);
  // rfind starts at size − 2 to skip the output's final newline. For "a\nb\n" (size 4) it finds
  // index 1, and substr(2) gives "b\n". resultIn then sees only the last line and its single
  // object.
  const QJsonObject programResult =
      resultIn(program.output().substr(program.output().rfind('\n', program.output().size() - 2) + 1),
               {"file", "release", "port", "device", "hand_control", "operation", "hand_control_after"}, 0);
  expectFields(programResult["release"].toObject(), kRelease, "program: release");
  expectFields(programResult["operation"].toObject(), kOperation, "program: operation");
  expectFields(programResult["hand_control_after"].toObject(), kHandControl, "program: hand_control_after");
  EXPECT_TRUE(programResult["operation"]["clean"].toBool());
  EXPECT_EQ(programResult["operation"]["outcome"].toString(), "Programming Complete");
  EXPECT_EQ(programResult["hand_control_after"]["version"].toString(), "4.06");
  EXPECT_TRUE(programResult["messages"].toArray().first()["text"].toString().size() > 0);

  const CliRun verify = run({"verify", image, "-p", "COM1", "--json"});
  EXPECT_EQ(verify.exitCode, 0) << verify.errors();
  const QJsonObject verifyResult =
      resultIn(verify.output(), {"file", "release", "port", "device", "hand_control", "operation"}, 0);
  EXPECT_EQ(verifyResult["operation"]["outcome"].toString(), "Contents are Identical");

  const std::string copy = hcsim.path("copy.bin");
  const CliRun read = run({"read", copy, "-p", "COM1", "--json"});
  EXPECT_EQ(read.exitCode, 0) << read.errors();
  const QJsonObject readResult =
      resultIn(read.output(), {"port", "device", "hand_control", "file", "saved", "operation", "release"}, 0);
  EXPECT_TRUE(readResult["saved"].toBool());
  EXPECT_EQ(readResult["release"]["csum"].toString(), "1234");

  const CliRun history = run({"history", "--json"});
  EXPECT_EQ(history.exitCode, 0);
  const QJsonArray operations = resultIn(history.output(), {"operations"}, 0)["operations"].toArray();
  // Program, verify and read each leave one line, and status leaves none, making 3. The program
  // line comes first.
  ASSERT_EQ(operations.size(), 3);
  for (const QJsonValue& operation : operations) expectFields(operation.toObject(), kHistory, "history");
  EXPECT_TRUE(operations[0]["operation"].toString().startsWith("program"));

  const CliRun ports = run({"ports", "--probe", "--json"});
  bool answered = false;
  // A probe of other ports may end with a non-zero exit code, so the result's exit_code is checked
  // against the process's own code rather than 0.
  for (const QJsonValue& port : resultIn(ports.output(), {"ports"}, ports.exitCode)["ports"].toArray()) {
    const QJsonObject entry = port.toObject();
    // "problem" is allowed only when present, so an entry passes with or without it, but no other
    // field is accepted.
    expectFields(entry, kPort + Fields{"probe"} + (entry.contains("problem") ? Fields{"problem"} : Fields{}),
                 "ports --probe");
    // With |=, one matching entry anywhere in the list is enough.
    answered |= entry["name"] == "COM1" && entry["probe"] == "a hand control in programming mode answers";
  }
  EXPECT_TRUE(answered) << ports.output();
}

// One corrupted block in the simulator makes verify report one difference with exit code 1. A
// missing file gives exit code 2. In both cases standard output still holds a result object.
TEST_F(CliForScripts, DifferencesAndFailuresKeepTheirExitCodes) {
  ASSERT_TRUE(hcsim.start({"--image", image, "--corrupt-block", "2000"}));
  const CliRun verify = run({"verify", image, "-p", "COM1", "--json", "--fast"});
  EXPECT_EQ(verify.exitCode, 1);
  const QJsonObject result =
      resultIn(verify.output(), {"file", "release", "port", "device", "hand_control", "operation"}, 1);
  EXPECT_FALSE(result["operation"]["clean"].toBool());
  EXPECT_EQ(result["operation"]["differing_blocks"].toArray().size(), 1);
  EXPECT_NE(verify.errors().find("1 block differs"), std::string::npos)
      << "errors still go to standard error";

  const CliRun missing = run({"verify", hcsim.path("none.bin"), "-p", "COM1", "--json"});
  EXPECT_EQ(missing.exitCode, 2);
  // Even when the file does not exist, the result carries the file field.
  resultIn(missing.output(), {"file"}, 2);
}

// Precedence, checked row by row: --port over PYLORN_PORT over COMPORT in the settings. With none
// of them the command fails with exit code 2.
TEST_F(CliForScripts, ThePortComesFromTheOptionTheEnvironmentOrTheSettings) {
  ASSERT_TRUE(hcsim.start({"--image", image}));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string settingsLines;
    int exitCode;
    std::string port;
  };
  const std::vector<Row> rows = {
      {"PYLORN_PORT", {}, {"PYLORN_PORT=COM1"}, "", 0, "COM1"},
      {"the settings' COMPORT", {}, {}, "   COMPORT        = COM1\r\n", 0, "COM1"},
      {"PYLORN_PORT over the settings", {}, {"PYLORN_PORT=COM1"}, "   COMPORT        = COM9\r\n", 0, "COM1"},
      {"--port over PYLORN_PORT", {"-p", "COM1"}, {"PYLORN_PORT=COM9"}, "", 0, "COM1"},
      {"none at all", {}, {}, "", 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Written for every row, so one row's COMPORT never reaches the next row.
    settings(row.settingsLines);
    std::vector<std::string> args = {"status", "--json"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const CliRun status = run(args, row.environment);
    EXPECT_EQ(status.exitCode, row.exitCode) << status.errors();
    // A failing row expects only the common fields. "port" is then absent, so toString gives "",
    // which matches the row's empty port.
    const QJsonObject result = resultIn(
        status.output(), row.exitCode == 0 ? Fields{"port", "device", "hand_control", "report"} : Fields{},
        row.exitCode);
    EXPECT_EQ(result["port"].toString().toStdString(), row.port);
    if (row.exitCode != 0) {
      EXPECT_EQ(
          status.errors(),
          "pylorn-cli: status needs a port: --port PORT, PYLORN_PORT, or COMPORT in the settings file.\n");
    }
  }
}

TEST_F(CliForScripts, PortAutoTakesTheOnePortWhereAHandControlAnswers) {
  ASSERT_TRUE(hcsim.start({"--image", image}));
  const CliRun one = run({"status", "--port", "auto"});
  EXPECT_EQ(one.exitCode, 0) << one.errors();
  EXPECT_NE(one.output().find("A hand control in programming mode answers on COM1 ("), std::string::npos)
      << one.output();
  EXPECT_NE(one.output().find("Version: 4.06"), std::string::npos);
  const CliRun quiet = run({"status", "--port", "auto", "-q"});
  EXPECT_EQ(quiet.exitCode, 0);
  // With -q the line naming the port found is left out, and only the status result is printed.
  EXPECT_EQ(quiet.output().find("answers on COM1"), std::string::npos) << "only the result";

  // A second hand control, linked as COM2 in the same folder: which one is meant is unclear.
  HcsimProcess second{"cli-json-second"};
  ASSERT_TRUE(second.start({"--image", image}));
  fs::create_symlink(second.terminal(), hcsim.path("ports/COM2"));
  const CliRun two = run({"status", "--port", "auto"});
  EXPECT_EQ(two.exitCode, 2);
  EXPECT_NE(two.errors().find("--port auto: a hand control answers on COM1, COM2; choose one with --port."),
            std::string::npos)
      << two.errors();
  // Removed so that the runs after the restart see only COM1.
  fs::remove(hcsim.path("ports/COM2"));

  hcsim.stop();
  // Restarted with --silent, so no port answers and --port auto ends with exit code 3.
  ASSERT_TRUE(hcsim.start({"--silent"}));
  const CliRun none = run({"status", "--port", "auto"});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_NE(none.errors().find("--port auto: no hand control in programming mode answered on any port."),
            std::string::npos)
      << none.errors();
}

TEST_F(CliForScripts, QuietShowsNoProgressAndVerboseShowsTheTrace) {
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50"}));
  // The URL setting gives the verbose trace a value to echo, checked below as gURL.
  settings("   URL            = 127.0.0.1:9/list.txt\r\n");
  const CliRun quiet = run({"program", image, "-p", "COM1", "-q"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.errors();
  EXPECT_EQ(quiet.output().find("Programming Hand Control :"), std::string::npos) << quiet.output();
  EXPECT_NE(quiet.output().find("Programming Complete\n"), std::string::npos) << "the result stays";

  const CliRun verbose = run({"history", "-v"});
  EXPECT_EQ(verbose.exitCode, 0);
  EXPECT_NE(verbose.errors().find(": gURL = 127.0.0.1:9/list.txt\n"), std::string::npos) << verbose.errors();
  // The same command without -v writes nothing to standard error.
  EXPECT_EQ(run({"history"}).errors(), "") << "no trace without --verbose";
}

}  // namespace
