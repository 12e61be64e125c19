// The hostile-world campaign: a disk that fills (a file-size limit) or is read-only (a read-only
// bind mount, where the test may mount), catalogues that name the program's own files, arrive cut
// off or are no catalogue at all, and signals at random moments of a programming run against
// hcsim. It counts operations, faults and lies (a success reported
// for a failure, a file replaced by a part of itself, a lost history line, an own file replaced)
// and fails on any lie.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "diag/tracefile.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/qt/qthost.h"
#include "settings/versionfile.h"
#include "support/childprocess.h"
#include "support/filesizelimit.h"
#include "support/hcsimprocess.h"
#include "support/localserver.h"
#include "support/readonlymount.h"
#include "support/scratchfolder.h"
#include "webupdate/catalogue.h"
#include "webupdate/httpclass.h"

namespace {

namespace fs = std::filesystem;

struct Tally {
  std::map<std::string, int> operations;
  std::map<std::string, int> faults;
  int lies = 0;

  void lie(const std::string& what) {
    ++lies;
    ADD_FAILURE() << what;
  }
};

unsigned campaignSeed() {
  const char* seed = std::getenv("PYLORN_CAMPAIGN_SEED");
  return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 28u;
}

std::string text(std::mt19937& random, size_t size) {
  std::string content;
  for (size_t i = 0; i < size; ++i) content += static_cast<char>('a' + random() % 26);
  return content;
}

size_t filesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A whole-file write on a disk that may be full: the file is the new one and the write said so,
// or it is the old one and the write said why; no temporary file stays.
void fullDiskWrite(std::mt19937& random, Tally& tally, const std::string& folder, int n) {
  const std::string file = folder + "/Pylorn.ver";
  const std::string old = readFileText(file);
  const std::string fresh = text(random, 1 + random() % 4000);
  const rlim_t limit = 1 + random() % 5000;
  const bool readOnly = random() % 6 == 0;
  FileResult result;
  {
    // A read-only disk where this machine lets the test mount one; otherwise a full one.
    ReadOnlyMount disk(readOnly ? folder : std::string());
    FileSizeLimit full(disk.mounted() ? RLIM_INFINITY : limit);
    result = writeFileAtomically(file, fresh);
  }
  ++tally.operations["whole-file write"];
  if (!result) ++tally.faults["disk full or read-only (" + fileProblemCause(result.error) + ")"];
  const std::string now = readFileText(file);
  if (result && now != fresh) tally.lie("write " + std::to_string(n) + ": reported written, file differs");
  if (!result && now != old) tally.lie("write " + std::to_string(n) + ": failed, yet the old file changed");
  if (filesIn(folder) != 1) tally.lie("write " + std::to_string(n) + ": a temporary file stayed");
}

// A history line on a disk that may be full: whole, or absent and said so; never half a line.
void fullDiskHistoryLine(std::mt19937& random, Tally& tally, const std::string& folder,
                         std::vector<std::string>& written, int n) {
  const std::string file = folder + "/history.txt";
  const std::string line =
      "2026-12-13 12:00:00 | COM1 | op " + std::to_string(n) + " | " + text(random, random() % 200);
  const rlim_t limit = static_cast<rlim_t>(fs::exists(file) ? fs::file_size(file) : 0) + random() % 300;
  const bool readOnly = random() % 6 == 0;
  FileResult result;
  {
    ReadOnlyMount disk(readOnly ? folder : std::string());
    FileSizeLimit full(disk.mounted() ? RLIM_INFINITY : limit);
    result = appendLine(file, line);
  }
  ++tally.operations["history line"];
  if (!result) ++tally.faults["history line not written (" + fileProblemCause(result.error) + ")"];
  if (result) written.push_back(line);
  std::string expected;
  for (const std::string& each : written) expected += each + "\n";
  if (readFileText(file) != expected)
    tally.lie("history line " + std::to_string(n) + ": a line was lost or cut");
}

// A catalogue a hostile server could send: entries naming the program's own files, and the text
// cut anywhere, wrapped in a web page or turned binary.
std::string hostileCatalogue(std::mt19937& random, std::string& fault) {
  static const std::vector<std::string> names = {
      "GT-410.bin",     "history.bin", "Pylorn.ini",  "Pylorn.ver", "ports.txt",
      "debugexe.bin",   "journal.bin", "HELP.bin",    "ports.bin",  "Backup-1A2B-2026-12-13.bin",
      "pylorn-cli.bin", "Notes.txt",   "WebUpdate.sh"};
  std::string body;
  for (int i = 0; i < 6; ++i) {
    const std::string& name = names[random() % names.size()];
    body += (random() % 4 == 0 ? "$" : "@") + name + ",2024-01-01,1048576,A,GT,3C4D,4,10\r\nline\r\n";
  }
  switch (random() % 4) {
    case 0:
      fault = "cut";
      return body.substr(0, random() % body.size());
    case 1:
      fault = "web page";
      return "<!DOCTYPE html>\n<html><body>" + body + "</body></html>";
    case 2:
      fault = "binary";
      body[random() % body.size()] = '\0';
      return body;
    default:
      fault = "own names";
      return body;
  }
}

void hostileParse(std::mt19937& random, Tally& tally, const std::string& folder, int n) {
  std::string fault;
  const std::string body = hostileCatalogue(random, fault);
  ++tally.operations["hostile catalogue read"];
  ++tally.faults["catalogue: " + fault];
  if (!catalogueProblem(body).empty()) return;  // refused as a whole
  Catalogue catalogue = parseCatalogue(body);
  refuseOwnFiles(catalogue, folder);
  for (const WebFileEntry& entry : catalogue.webFiles) {
    for (const std::string& file : {entry.Name + "." + entry.Ext, entry.Name + ".txt"}) {
      if (!ownFileReplacedBy(folder, file, OwnFileUse::Download).empty())
        tally.lie("catalogue " + std::to_string(n) + ": " + file + " would replace an own file");
    }
  }
  for (const ProgramFileEntry& entry : catalogue.programFiles) {
    if (!ownFileReplacedBy(folder, entry.Name, OwnFileUse::ProgramUpdate).empty())
      tally.lie("catalogue " + std::to_string(n) + ": $" + entry.Name + " would replace an own file");
  }
}

// A catalogue served over HTTP, perhaps onto a full disk: the version table in memory and its
// file change together, and only from a whole catalogue.
void servedCatalogue(std::mt19937& random, Tally& tally, const std::string& served,
                     const std::string& address, const std::string& folder, int n) {
  std::string fault;
  const std::string body = hostileCatalogue(random, fault);
  { std::ofstream(served + "/list.txt", std::ios::binary) << body; }
  VersionTable table;
  table.gVersions = {{"A", "Old", "0001", 1, 0}};
  const std::string versionFile = folder + "/Pylorn.ver";
  ASSERT_TRUE(SaveVersions(table, versionFile));
  const std::string before = readFileText(versionFile);
  QtHost host;
  TraceFile trace;
  HTTPClass http(host, trace, HttpTimeouts{2000, 1000});
  AppSettings settings;
  settings.DomainName = address;
  settings.DomainPath = "/files";
  settings.DomainDir = "/list.txt";
  const bool full = random() % 3 == 0;
  CatalogueLoad load;
  std::optional<Catalogue> catalogue;
  {
    FileSizeLimit limit(full ? 40 : RLIM_INFINITY);
    catalogue = LoadCatalogue(http, settings, table, versionFile, load);
  }
  ++tally.operations["served catalogue"];
  ++tally.faults["served: " + fault + (full ? " onto a full disk" : "")];
  const bool replaced = table.gVersions.size() != 1 || table.gVersions[0].TypeName != "Old";
  const bool fileReplaced = readFileText(versionFile) != before;
  const std::string where = "served catalogue " + std::to_string(n) + " (" + fault + "): ";
  if (replaced != fileReplaced) tally.lie(where + "the table and its file went apart");
  if (replaced && !catalogueProblem(body).empty()) tally.lie(where + "a refused answer replaced the table");
  if (!load.saved && fileReplaced) tally.lie(where + "a failed save changed the file");
}

TEST(HostileWorld, NothingIsLostAndNothingIsClaimedThatDidNotHappen) {
  const unsigned seed = campaignSeed();
  std::mt19937 random(seed);
  Tally tally;

  ScratchFolder writes("hostile-writes");
  { std::ofstream(writes.path("Pylorn.ver")) << "old table"; }
  for (int n = 0; n < 120; ++n) fullDiskWrite(random, tally, writes.folder().string(), n);

  ScratchFolder history("hostile-history");
  std::vector<std::string> written;
  for (int n = 0; n < 120; ++n) fullDiskHistoryLine(random, tally, history.folder().string(), written, n);

  ScratchFolder program("hostile-program");
  fs::create_directory(program.path("help"));
  fs::create_directory(program.path("ports"));
  { std::ofstream(program.path("history.txt")) << "a line\n"; }
  for (int n = 0; n < 100; ++n) hostileParse(random, tally, program.folder().string(), n);

  ScratchFolder served("hostile-served");
  LocalServer server(served.folder().string());
  ASSERT_TRUE(server.started());
  for (int n = 0; n < 30; ++n)
    servedCatalogue(random, tally, served.folder().string(), server.address(), program.folder().string(), n);

  int operations = 0;
  std::printf("\nHostile-world campaign: seed %u (PYLORN_CAMPAIGN_SEED)\n  operations\n", seed);
  for (const auto& [name, number] : tally.operations) {
    std::printf("    %-40s %5d\n", name.c_str(), number);
    operations += number;
  }
  std::printf("  faults\n");
  for (const auto& [name, number] : tally.faults) std::printf("    %-40s %5d\n", name.c_str(), number);
  std::printf("  %d operations, lies %d\n", operations, tally.lies);
  EXPECT_GE(operations, 300);
  EXPECT_EQ(tally.lies, 0);
}

// Signals at random moments of a programming run on hcsim's terminal: whatever ends the run,
// success is claimed only for a flash that holds the image, the next status tells an unfinished
// programming, and after the next start the history holds a line for the run (the journal's, when
// the program was killed outright).
TEST(HostileWorld, SignalsAtRandomMomentsOfAProgrammingRun) {
  const std::string cli = std::string(PYLORN_BIN_DIR) + "/pylorn-cli";
  ASSERT_TRUE(fs::exists(cli)) << "build the pylorn-cli target first";
  std::mt19937 random(campaignSeed());
  Tally tally;
  HcsimProcess hcsim("hostile-signals");
  const std::string image = hcsim.makeImage("1234");
  { std::ofstream(hcsim.path("Pylorn.ver")) << "[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n"; }
  const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGKILL};
  const char* names[] = {"SIGTERM", "SIGHUP", "SIGINT", "SIGKILL"};
  const int runs = 8;
  int linesBefore = 0;
  for (int n = 0; n < runs; ++n) {
    ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "3000"}));
    ChildProcess program;
    ASSERT_TRUE(program.start({cli, "program", image, "--port", "COM1", "--folder", hcsim.folder()},
                              hcsim.path("out"), hcsim.path("err")));
    const int which = static_cast<int>(random() % 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1200));
    program.signal(signals[which]);
    const int exitCode = program.wait();
    ++tally.operations["programming run with a signal"];
    ++tally.faults[names[which]];
    const bool claimed =
        exitCode == 0 && readFileText(hcsim.path("out")).find("Programming Complete") != std::string::npos;
    if (claimed) ++tally.faults["signal came after the end"];

    // The hand control as the run left it, perhaps waiting for the rest of a run cut in half:
    // the next status must not hide that its firmware is incomplete, nor say it is out of
    // programming mode, where it always is here.
    ChildProcess status;
    ASSERT_TRUE(status.start({cli, "status", "--port", "COM1", "--folder", hcsim.folder()}, hcsim.path("out"),
                             hcsim.path("err")));
    status.wait();
    hcsim.stop();
    ++tally.operations["status after the run"];
    const std::string said = readFileText(hcsim.path("out")) + readFileText(hcsim.path("err"));
    const std::vector<std::string> sent = hcsim.loggedCommands();
    const bool erasedThen =
        std::any_of(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("@@5", 0) == 0; });
    if (said.find("not in programming mode") != std::string::npos)
      tally.lie("run " + std::to_string(n) + ": the next status says not in programming mode");
    if (erasedThen && !claimed && said.find("Firmware incomplete") == std::string::npos)
      tally.lie("run " + std::to_string(n) + ": the next status hides the incomplete firmware");
    if (claimed && readFileBytes(hcsim.path("flash.bin")) != readFileBytes(image))
      tally.lie("run " + std::to_string(n) + ": success claimed for a flash that differs");

    ChildProcess next;
    ASSERT_TRUE(
        next.start({cli, "history", "--folder", hcsim.folder()}, hcsim.path("out"), hcsim.path("err")));
    next.wait();
    ++tally.operations["start after the run"];
    // A run that reached the erase touched the flash and must be in the history; one stopped
    // before (by a signal that came before the operation was armed) may be absent.
    const std::string history = readFileText(hcsim.path("history.txt"));
    const auto lines = static_cast<int>(std::count(history.begin(), history.end(), '\n'));
    const std::vector<std::string> commands = hcsim.loggedCommands();
    const bool erased = std::any_of(commands.begin(), commands.end(),
                                    [](const std::string& c) { return c.rfind("@@5", 0) == 0; });
    if (!erased) ++tally.faults["signal came before the erase"];
    if (lines - linesBefore < (erased ? 1 : 0) || lines - linesBefore > 1)
      tally.lie("run " + std::to_string(n) + ": " + std::to_string(lines - linesBefore) +
                " history lines for it");
    linesBefore = lines;
    if (fs::exists(hcsim.path("journal.txt"))) tally.lie("run " + std::to_string(n) + ": the journal stayed");
  }
  std::printf("\nHostile-world signals: %d runs\n  operations\n", runs);
  for (const auto& [name, number] : tally.operations) std::printf("    %-40s %5d\n", name.c_str(), number);
  std::printf("  faults\n");
  for (const auto& [name, number] : tally.faults) std::printf("    %-40s %5d\n", name.c_str(), number);
  std::printf("  lies %d\n", tally.lies);
  EXPECT_EQ(tally.lies, 0);
}

}  // namespace
