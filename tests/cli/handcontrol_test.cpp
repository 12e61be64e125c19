// pylorn-cli against the simulated hand control on a real pseudo-terminal, run as a script runs
// it: arguments in, text and exit code out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/console.h"
#include "cliprocess.h"
#include "engine/link.h"
#include "platform/serialdevices.h"
#include "support/childprocess.h"
#include "support/hcsimprocess.h"

namespace {

namespace fs = std::filesystem;

// The programming-mode instructions as a terminal user can follow them.
const std::string kInstructionsInTheTerminalsWords =
    "Hand Control not in programming mode\n\n"
    "Hand Control must be placed into Programming Mode:\n\n"
    "Hold down both the Undo and Info keys while\n"
    "powering on the telescope.  When the Hand Control\n"
    "displays 'Initializing...', release the buttons.\n"
    "At this point, the display should show\n"
    "'Transmit Data...'  Once it does, run the\n"
    "command again.\n";

// Each test gets its own simulated hand control, whose folder serves as pylorn-cli's program
// folder and holds the COM1 port. Tests start the simulator with options that shape its behaviour,
// run pylorn-cli once per CliRun, and then check the exit code, the two output streams and the
// commands the simulator logged.
class CliOnHandControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both programs run as separate executables, so a missing build stops the test here instead of
    // failing every check below.
    ASSERT_TRUE(fs::exists(CliProcess::program())) << "build the pylorn-cli target first";
    ASSERT_TRUE(fs::exists(HcsimProcess::program())) << "build the hcsim target first";
    // This is the sample image. The 1234 given here comes back as CSUM 1234 in the read and
    // history outputs.
    image = hcsim.makeImage("1234");
    ASSERT_FALSE(image.empty());
  }

  // The version table of the program's folder knows the sample's release.
  void knowRelease() {
    // Writes one CRLF-ended entry whose GT and 4,06 are what status prints as Type: GT and
    // Version: 4.06. Without this entry, a program run is refused as an unsupported release, as
    // the last row of the refused-files test shows.
    std::ofstream(hcsim.path("Pylorn.ver"), std::ios::binary)
        << "[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n";
  }
  // pylorn-cli with the simulated hand control's folder as the program's folder (COM1 is there).
  std::vector<std::string> inFolder(std::vector<std::string> args) const {
    // The folder option goes after the command's own arguments.
    args.insert(args.end(), {"--folder", hcsim.folder()});
    return args;
  }
  // Returns the commands the simulator received, in order. An empty list shows that nothing
  // reached the serial line.
  std::vector<std::string> commandsSent() const { return hcsim.loggedCommands(); }
  // rfind with position 0 matches only at the start, so this counts the commands that begin with
  // prefix, such as the "@@8" block-sum comparisons.
  static size_t countStarting(const std::vector<std::string>& commands, const std::string& prefix) {
    return std::count_if(commands.begin(), commands.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }

  HcsimProcess hcsim{"cli"};
  std::string image;
};

TEST_F(CliOnHandControl, ProgramsASparseImageAndVerifiesIt) {
  knowRelease();
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50"}));

  // A bare name is found in the program's folder, where downloads land.
  const CliRun run(inFolder({"program", fs::path(image).filename().string(), "--port", "COM1"}));

  EXPECT_EQ(run.exitCode, 0) << run.errors();
  EXPECT_EQ(run.errors(), "");
  EXPECT_NE(run.output().find("Programming Hand Control : 0%"), std::string::npos);
  EXPECT_NE(run.output().find("Programming Complete : 100%\n"), std::string::npos);
  EXPECT_NE(run.output().find("Hand Control\nVersion: 4.06\nType: GT\n"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("Programming Complete\n\nTurn the scope power off"), std::string::npos);
  EXPECT_GT(countStarting(commandsSent(), "@@8"), 0u) << "the verify phase compares block sums";

  // Stops the simulator first, then compares its flash.bin with the image block by block.
  hcsim.stop();
  const std::vector<uint8_t> written = HcsimProcess::readFile(hcsim.path("flash.bin"));
  const std::vector<uint8_t> expected = HcsimProcess::readFile(image);
  ASSERT_EQ(written.size(), expected.size());
  for (uint32_t bank = 0; bank < 8; ++bank) {
    for (uint32_t block = 0; block < 512; ++block) {
      if (block > 255 && block < 384) continue;  // never sent
      // A bank is 0x20000 bytes made of 512 blocks of 0x100. For example, bank 1, block 384 starts
      // at 0x20000 + 0x18000 = 0x38000.
      const uint32_t at = bank * 0x20000 + block * 0x100;
      ASSERT_TRUE(std::equal(expected.begin() + at, expected.begin() + at + 256, written.begin() + at))
          << "bank " << bank << " block " << block;
    }
  }
}

// A block that differs after programming is no completion, not even in the progress line.
TEST_F(CliOnHandControl, ProgrammingWithADifferenceNeverSaysComplete) {
  knowRelease();
  // The 2000 is an address in hex: 0x2000 / 0x100 is block 32 of bank 0, the block the error
  // message names.
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--flip-on-write", "2000"}));
  const CliRun run(inFolder({"program", image, "--port", "COM1"}));
  // Exit 1 means the operation finished but found differences, as in the verify test below.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors().find("Found Difference at Bank: 0, Block: 32"), std::string::npos) << run.errors();
  EXPECT_NE(run.errors().find("1 block differs from the firmware file."), std::string::npos) << run.errors();
  EXPECT_EQ(run.output().find("Complete"), std::string::npos) << run.output();
}

TEST_F(CliOnHandControl, StatusShowsTheHandControlReport) {
  knowRelease();
  ASSERT_TRUE(hcsim.start({"--image", image}));
  const CliRun run(inFolder({"status", "--port", "COM1"}));
  EXPECT_EQ(run.exitCode, 0) << run.errors();
  // Only the head of the report is compared; the text from EXE Version on is left out.
  EXPECT_EQ(run.output().substr(0, run.output().find("EXE Version: ")),
            "___________________\nHand Control\nVersion: 4.06\nType: GT\n___________________\n\n");
}

TEST_F(CliOnHandControl, VerifyNamesAndCountsCorruptedBlocks) {
  // Block 32 of bank 0 and the first block of bank 1 that holds data (blank ones are skipped).
  const std::vector<uint8_t> bytes = HcsimProcess::readFile(image);
  // Walks bank 1 block by block until it finds one that is not all 0xFF. The loop relies on bank 1
  // holding data somewhere.
  int bank1Block = 0;
  while (std::all_of(bytes.begin() + 0x20000 + bank1Block * 0x100,
                     bytes.begin() + 0x20000 + bank1Block * 0x100 + 256,
                     [](uint8_t b) { return b == 0xFF; })) {
    ++bank1Block;
  }
  char bank1Address[16];
  // The address is written in hex, as the simulator's option takes it. For example, block 5 would
  // give 0x20000 + 0x500, written as "20500".
  std::snprintf(bank1Address, sizeof bank1Address, "%X", 0x20000 + bank1Block * 0x100);
  // "2000" is block 32 of bank 0, as in the programming test.
  ASSERT_TRUE(hcsim.start({"--image", image, "--corrupt-block", "2000", "--corrupt-block", bank1Address}));

  // Full and fast verify must name the same two blocks and give the same count.
  for (const char* strength : {"full", "fast"}) {
    SCOPED_TRACE(strength);
    std::vector<std::string> args = {"verify", image, "--port", "COM1"};
    if (std::string(strength) == "fast") args.push_back("--fast");
    const CliRun run(inFolder(args));
    EXPECT_EQ(run.exitCode, 1);
    // Each difference is answered Continue? Yes, so the pass runs to the end and the total is
    // printed last.
    EXPECT_EQ(run.errors(),
              "Found Difference at Bank: 0, Block: 32\n\nContinue? Yes\n"
              "Found Difference at Bank: 1, Block: " +
                  std::to_string(bank1Block) +
                  "\n\nContinue? Yes\n"
                  "2 blocks differ from the firmware file.\n");
    EXPECT_NE(run.output().find("Verifying Hand Control : 100%"), std::string::npos) << "the pass went on";
    EXPECT_EQ(run.output().find("Contents are Identical"), std::string::npos);
  }
}

TEST_F(CliOnHandControl, VerifyOfAnIdenticalHandControlSaysSo) {
  ASSERT_TRUE(hcsim.start({"--image", image}));
  const CliRun run(inFolder({"verify", image, "--port", "COM1", "--fast"}));
  EXPECT_EQ(run.exitCode, 0) << run.errors();
  EXPECT_NE(run.output().find("Verifying Hand Control : 100%\nContents are Identical\n"), std::string::npos)
      << run.output();
}

TEST_F(CliOnHandControl, SilentHandControlGetsTheProgrammingModeInstructions) {
  knowRelease();
  ASSERT_TRUE(hcsim.start({"--silent"}));
  for (const char* command : {"program", "verify"}) {
    SCOPED_TRACE(command);
    const CliRun run(inFolder({command, image, "--port", "COM1"}));
    // Exit 3 marks a line or device problem, here a hand control that never answers. The
    // instructions are worded for a terminal, with nothing to click.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors().find(kInstructionsInTheTerminalsWords), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("click on"), std::string::npos) << "no window here";
  }
  const CliRun status(inFolder({"status", "--port", "COM1"}));
  EXPECT_EQ(status.exitCode, 3);
  // The simulator is the only holder of the line, so no other program may be named.
  EXPECT_EQ(status.errors().find("also has"), std::string::npos) << "the simulator is the line's far end";
}

// Another program reading the port (`cat /dev/ttyUSB0 &`) is named with its process number.
TEST_F(CliOnHandControl, ASilentPortNamesTheProgramThatAlsoReadsIt) {
  ASSERT_TRUE(hcsim.start({"--silent"}));
  ChildProcess reader;
  // exec makes the shell become cat, so the holder is listed as cat once the exec has happened.
  ASSERT_TRUE(reader.start({"/bin/sh", "-c", "exec cat < " + hcsim.terminal() + " > /dev/null"}));
  auto catReads = [&] {
    for (const DeviceHolder& holder : processesUsing(hcsim.terminal()))
      if (holder.name == "cat") return true;
    return false;
  };
  // Polls every 10 ms, for up to 3 s, until cat shows up; running status before then could miss
  // it.
  for (int waited = 0; waited < 3000 && !catReads(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const CliRun run(inFolder({"status", "--port", "COM1"}));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.errors().find("The hand control may not have heard us: cat (process " +
                              std::to_string(reader.pid()) + ") also has "),
            std::string::npos)
      << run.errors();
  EXPECT_NE(run.errors().find(kInstructionsInTheTerminalsWords), std::string::npos) << run.errors();
}

// A second pylorn-cli on a device in use by a first, reached by its COM name and by its device
// path alike, is refused and told which program holds the port.
TEST_F(CliOnHandControl, ASecondInstanceIsToldWhichProgramHoldsThePort) {
  knowRelease();
  // Slow block writes keep the first instance programming while the second one tries the port.
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "20000"}));
  CliProcess first(inFolder({"program", image, "--port", "COM1"}));
  ASSERT_TRUE(first.waitForOutput("Programming Hand Control : 0%"));
  // Counts the status commands the first instance sent before its erase. If the refused second
  // instance had sent any, this count would grow.
  const size_t statusAsked = countStarting(commandsSent(), "@@3");  // by the first, before its erase
  // The port is given both as its COM name and as the device path it resolves to, and both must be
  // refused.
  for (const std::string& port : {std::string("COM1"), fs::canonical(hcsim.port()).string()}) {
    SCOPED_TRACE(port);
    const CliRun second(inFolder({"status", "--port", port}));
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_NE(second.errors().find(" is in use by pylorn-cli (process " + std::to_string(first.pid()) + ")."),
              std::string::npos)
        << second.errors();
  }
  // Kills and reaps the first instance before the final count.
  first.signal(SIGKILL);
  first.wait();
  EXPECT_EQ(countStarting(commandsSent(), "@@3"), statusAsked) << "no status command went into the run";
}

// The adapter is pulled out in the middle: one message naming the cause, no retry question, no
// "cancelled by user", exit 3.
TEST_F(CliOnHandControl, ALostLineEndsTheOperationWithExit3) {
  knowRelease();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* hangUpAfter;  // commands the hand control answers before the line goes
  };
  // The hang-up points cover early in the writing, the verify phase of programming, and the verify
  // and read passes.
  const std::vector<Row> rows = {
      {"program, in the write phase", {"program", image, "--port", "COM1"}, "6"},
      {"program, in the verify phase", {"program", image, "--port", "COM1"}, "40"},
      {"full verify", {"verify", image, "--port", "COM1"}, "8"},
      {"fast verify", {"verify", image, "--port", "COM1", "--fast"}, "8"},
      {"read", {"read", hcsim.path("never.bin"), "--port", "COM1"}, "8"},
  };
  // The link's lost-line message in the form the console prints it, so it can be searched for in
  // the error text.
  const std::string lost = Console::plainLines(HandControlLink::kLinkLostMessage);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(
        hcsim.start({"--image", image, "--erase-ms", "50", "--hang-up-after-commands", row.hangUpAfter}));
    const CliRun run(inFolder(row.args));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors().find(lost), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("Retry"), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("ancelled by"), std::string::npos) << run.errors();
    EXPECT_EQ(run.output().find("Complete\n"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("Identical"), std::string::npos) << run.output();
    // Only the read row targets never.bin, but a file left over from any row would also fail this
    // check.
    EXPECT_FALSE(fs::exists(hcsim.path("never.bin"))) << "a read that did not finish saves nothing";
    // Each row starts the simulator afresh with its own hang-up point.
    hcsim.stop();
  }
}

// Going back: the firmware read from a hand control programs the same flash again, and every
// operation is in the history.
TEST_F(CliOnHandControl, AFirmwareReadBackProgramsTheSameFlash) {
  knowRelease();
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50"}));
  // Programs the sample, then reads it back into B.bin in the same folder.
  EXPECT_EQ(CliRun(inFolder({"program", image, "--port", "COM1"})).exitCode, 0);
  const std::string copy = hcsim.path("B.bin");
  const CliRun read(inFolder({"read", copy, "--port", "COM1"}));
  EXPECT_EQ(read.exitCode, 0) << read.errors();
  EXPECT_NE(read.output().find("Reading Hand Control : 100%"), std::string::npos) << read.output();
  EXPECT_NE(read.output().find("Saved " + copy + ": GT 4.06, CSUM 1234."), std::string::npos)
      << read.output();
  hcsim.stop();

  ASSERT_TRUE(hcsim.start({"--erase-ms", "50"}));  // another hand control, blank
  // Programs the blank simulator from the read-back copy. It is then verified against the original
  // image, so a read that lost anything would show a difference.
  EXPECT_EQ(CliRun(inFolder({"program", copy, "--port", "COM1"})).exitCode, 0);
  const CliRun verify(inFolder({"verify", image, "--port", "COM1"}));
  EXPECT_EQ(verify.exitCode, 0) << verify.errors();
  EXPECT_NE(verify.output().find("Contents are Identical"), std::string::npos);

  const CliRun history(inFolder({"history"}));
  EXPECT_EQ(history.exitCode, 0);
  std::vector<std::string> outcomes;
  std::istringstream lines(history.output());
  // substr(20) drops the 19-character date and time and the space after it, so each line starts at
  // "| port |".
  for (std::string line; std::getline(lines, line);) outcomes.push_back(line.substr(20));
  // Four operations: program, read, program from the copy, and verify.
  ASSERT_EQ(outcomes.size(), 4u) << history.output();
  const std::string port = "| " + hcsim.port() + " | ";
  EXPECT_EQ(outcomes[0].rfind(port, 0), 0u) << outcomes[0];
  EXPECT_NE(outcomes[0].find("| program " + fs::path(image).filename().string() +
                             " GT 4.06 CSUM 1234 | "
                             "Programming Complete |"),
            std::string::npos)
      << outcomes[0];
  EXPECT_NE(outcomes[1].find("| GT 4.06 CSUM 1234 | read back | Read back whole |"), std::string::npos)
      << outcomes[1];
  EXPECT_NE(outcomes[2].find("| program B.bin GT 4.06 CSUM 1234 | Programming Complete |"), std::string::npos)
      << outcomes[2];
  EXPECT_NE(outcomes[3].find("| Contents are Identical |"), std::string::npos) << outcomes[3];
}

TEST_F(CliOnHandControl, StatusWithoutAReplyExits3) {
  // With --status-length 94 set on the simulator, the CLI still prints its report, with Version:
  // Unknown, before exiting 3.
  ASSERT_TRUE(hcsim.start({"--image", image, "--status-length", "94"}));
  const CliRun run(inFolder({"status", "--port", "COM1"}));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.output().find("Version: Unknown"), std::string::npos) << run.output();
  EXPECT_NE(run.errors().find("did not send its status"), std::string::npos) << run.errors();
}

TEST_F(CliOnHandControl, AComNameWithoutADeviceIsNamedAsSuch) {
  const CliRun run(inFolder({"status", "--port", "COM40"}));
  // Exit 2 is for a COM name that maps to no device. A device path that cannot be opened, as in
  // the test below, gives exit 3.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors(),
            "pylorn-cli: COM40 names no serial device on this machine (\"pylorn-cli ports\" lists them).\n");
}

TEST_F(CliOnHandControl, PortThatCannotBeOpened) {
  const CliRun run(inFolder({"status", "--port", hcsim.path("no-such-device")}));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.errors(),
            "Error Opening COM Port\n\n" + hcsim.path("no-such-device") +
                " is not connected. Plug in the cable or USB adapter, or choose another port.\n");
}

// Files the firmware page refuses are refused before a byte goes to the hand control.
TEST_F(CliOnHandControl, RefusedFilesEndBeforeAnySerialTraffic) {
  const std::vector<uint8_t> good = HcsimProcess::readFile(image);
  auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
    std::ofstream(hcsim.path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return hcsim.path(name);
  };
  std::vector<uint8_t> reversed = good;
  // Swaps the two bytes at 0xFFE0 and 0xFFE1, which the one-block test sets to 0x55 and 0xAA. The
  // file keeps its size but has a wrong signature.
  std::swap(reversed[0xFFE0], reversed[0xFFE1]);
  struct Row {
    const char* name;
    std::string file;
    std::string message;
  };
  // Each row must end with exit 2 and exactly one message. The last row uses the good image, which
  // is refused because knowRelease was not called and the prompter answers No without --force.
  const std::vector<Row> rows = {
      {"short by one byte", write("short.bin", std::vector<uint8_t>(good.begin(), good.end() - 1)),
       "Error: Firmware file wrong size!\n"},
      {"one byte too long",
       write("long.bin",
             [&] {
               auto b = good;
               b.push_back(0xFF);
               return b;
             }()),
       "Error: Firmware file wrong size!\n"},
      {"signature reversed", write("reversed.bin", reversed), "Error: Firmware file invalid!\n"},
      {"missing", hcsim.path("none.bin"), "Error: Firmware file not found!\n"},
      {"a folder",
       [&] {
         // Created while the rows are built, before any CLI run.
         fs::create_directory(hcsim.path("folder.bin"));
         return hcsim.path("folder.bin");
       }(),
       "Error: Firmware file is not a file (a folder, a named pipe or a device)!\n"},
      {"a named pipe",
       [&] {
         ::mkfifo(hcsim.path("pipe.bin").c_str(), 0600);
         return hcsim.path("pipe.bin");
       }(),
       "Error: Firmware file is not a file (a folder, a named pipe or a device)!\n"},
      {"release not in the version table", image,
       "Warning: Firmware file is not supported with this version of the program.\n\n"
       "You may want to run \"pylorn-cli catalogue\" and download a more current version.\n\n"
       "Do you wish to proceed anyhow? No\npylorn-cli: add --force to program it anyway.\n"},
  };
  ASSERT_TRUE(hcsim.start());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run(inFolder({"program", row.file, "--port", "COM1"}));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors(), row.message);
  }
  hcsim.stop();
  // The command log is empty: every refusal came before anything was written to the port.
  EXPECT_TRUE(commandsSent().empty());
}

TEST_F(CliOnHandControl, RunThatIsNeverAcknowledgedIsRetriedThenGivenUp) {
  // One block to send, so each unacknowledged attempt costs little more than its 5 s wait.
  std::vector<uint8_t> oneBlock(0x100000, 0xFF);
  // Only these two bytes differ from 0xFF, so a single block holds data.
  oneBlock[0xFFE0] = 0x55;
  oneBlock[0xFFE1] = 0xAA;
  const std::string file = hcsim.path("one-block.bin");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(oneBlock.data()), oneBlock.size());
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--unacknowledged-runs", "-1"}));

  // --force is needed because no version table is written. --retries 1 allows one retry, so the
  // question is answered Yes once and No the second time, and exactly two "@@2" runs are sent.
  const CliRun run(inFolder({"program", file, "--port", "COM1", "--force", "--retries", "1"}));
  EXPECT_EQ(run.exitCode, 3) << "a line or device problem";
  const std::string question =
      "An Error occurred Programming Data at Block: 0\n\nYou may be able to recover by Retrying.\n\n"
      "Would you like to Retry Block? ";
  const std::string ending =
      "The hand control stopped acknowledging the blocks sent to it.\n\n"
      "Check that it is switched on and that its cable is plugged in, then program it again.\n\n"
      "The hand control's firmware is incomplete: program it again before you use it.\n";
  // The two questions and the ending must follow each other with nothing in between.
  EXPECT_NE(run.errors().find(question + "Yes\n" + question + "No\n" + ending), std::string::npos)
      << run.errors();
  EXPECT_EQ(run.output().find("Programming Complete"), std::string::npos);
  hcsim.stop();
  EXPECT_EQ(countStarting(commandsSent(), "@@2"), 2u) << "the run, then one retry";
  // The history names what failed: nobody stopped anything.
  const CliRun history(inFolder({"history"}));
  // The history line names the abandoned run together with its attempt count, 2 here.
  EXPECT_NE(
      history.output().find("| Gave up after 2 attempts: An Error occurred Programming Data at Block: 0 |"),
      std::string::npos)
      << history.output();
  EXPECT_EQ(history.output().find("Stopped by the user"), std::string::npos);
}

// The history is printed with its control bytes escaped: a catalogue cannot drive the terminal.
TEST_F(CliOnHandControl, HistoryShowsControlBytesEscaped) {
  // Writes a history line with an escape sequence inside the file name, then a second line with no
  // newline.
  std::ofstream(hcsim.path("history.txt"), std::ios::binary)
      << "2026-12-13 12:00:00 | COM1 | GT 4.06 CSUM 1234 | program \x1b]0;owned\x07x.bin | Programming "
         "Complete | 7 min 0 s\n"
      << "2026-12-13 12:10:00 | COM1 | half a li";
  const CliRun history(inFolder({"history"}));
  EXPECT_EQ(history.exitCode, 0);
  // The escape byte and BEL appear as the text \x1B and \x07, and the unfinished line is dropped.
  EXPECT_EQ(history.output(),
            "2026-12-13 12:00:00 | COM1 | GT 4.06 CSUM 1234 | program \\x1B]0;owned\\x07x.bin | Programming "
            "Complete | 7 min 0 s\n")
      << "and a line cut off by a crash is gone";
}

// A port another program holds (a terminal program, a getty) is named, not written to.
TEST_F(CliOnHandControl, ProbeLeavesAHeldPortAlone) {
  ASSERT_TRUE(hcsim.start());
  const std::string device = fs::canonical(hcsim.port()).string();
  // With the port free, the probe pings COM1 and the simulator answers.
  const CliRun free(inFolder({"ports", "--probe"}));
  EXPECT_EQ(free.exitCode, 0) << free.errors();
  EXPECT_NE(free.output().find("COM1  " + device + "  -- a hand control in programming mode answers"),
            std::string::npos)
      << free.output();

  ChildProcess holder;
  // exec 3<> opens the device for reading and writing on descriptor 3, then the shell becomes
  // sleep, which keeps the device open for 30 s.
  ASSERT_TRUE(holder.start({"/bin/sh", "-c", "exec 3<>" + device + "; exec sleep 30"}));
  // The shell opens the device before it becomes sleep: wait for the name.
  auto sleepHolds = [&] {
    const std::vector<DeviceHolder> holders = processesUsing(device);
    return holders.size() == 1 && holders[0].name == "sleep";
  };
  // Waits up to 3 s for sleep to be the single holder.
  for (int waited = 0; waited < 3000 && !sleepHolds(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const CliRun held(inFolder({"ports", "--probe"}));
  // Exit 3, because no port answered once COM1 was skipped.
  EXPECT_EQ(held.exitCode, 3) << "no hand control answered";
  EXPECT_NE(held.output().find("COM1  " + device + "  -- skipped: in use by sleep (process " +
                               std::to_string(holder.pid()) + ")"),
            std::string::npos)
      << held.output();
  holder.stop();
  hcsim.stop();
  // The log holds a single ping, so the second probe wrote nothing to the held port.
  EXPECT_EQ(commandsSent(), std::vector<std::string>{"@@100XXXXXX"}) << "only the first probe pinged";
}

// Where `read` puts the image is checked before the long read starts: nothing is sent.
TEST_F(CliOnHandControl, AReadWhoseFileCannotBeWrittenEndsBeforeReading) {
  ASSERT_TRUE(hcsim.start());
  struct Row {
    const char* name;
    std::string file;
    int exitCode;
    std::string message;
  };
  fs::create_directory(hcsim.path("folder.bin"));
  // Exit 5 is for a target the file system refuses. Exit 2 is for a target that would overwrite
  // the program's own history file.
  const std::vector<Row> rows = {
      {"no such folder", hcsim.path("missing/backup.bin"), 5,
       "pylorn-cli: Could not save backup.bin: the folder does not exist.\n"},
      {"a folder", hcsim.path("folder.bin"), 5, "pylorn-cli: Could not save folder.bin: it is a folder.\n"},
      {"the program's own file", hcsim.path("history.txt"), 2,
       "pylorn-cli: " + hcsim.path("history.txt") +
           " refused: it would replace the program's own history.txt.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run(inFolder({"read", row.file, "--port", "COM1"}));
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.errors(), row.message);
  }
  hcsim.stop();
  // None of these reads sent a command.
  EXPECT_TRUE(commandsSent().empty());
}

}  // namespace
