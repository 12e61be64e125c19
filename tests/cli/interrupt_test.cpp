// Ctrl+C (SIGINT) sent to a running pylorn-cli: programming stops at the engine's next cancel
// check, a verification stops before its next block, a press during a long wait is answered at
// once, and a second Ctrl+C ends at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cliprocess.h"
#include "simulatorfixture.h"
#include "support/hcsimprocess.h"

namespace {

namespace fs = std::filesystem;

class CliInterrupt : public CliOnSimulator {
 protected:
  size_t commandsStarting(const std::string& prefix) const {
    const std::vector<std::string> commands = hcsim.loggedCommands();
    return std::count_if(commands.begin(), commands.end(),
                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  // Programs on a slow line and kills pylorn-cli outright while its first run is on the line.
  void killDuringTheFirstRun() {
    ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "20000"}));
    CliProcess cli(inFolder({"program", image, "--port", "COM1"}));
    ASSERT_TRUE(cli.waitForOutput("Programming Hand Control : 0%"));
    cli.signal(SIGKILL);
    EXPECT_EQ(cli.wait(), 128 + SIGKILL);
  }
  // The runs of non-blank blocks in the low and high halves of every bank: what a whole
  // programming sends as "@@2" commands.
  size_t runsInImage() const {
    const std::vector<uint8_t> bytes = HcsimProcess::readFile(image);
    auto blank = [&](int bank, int block) {
      const auto at = bytes.begin() + bank * 0x20000 + block * 0x100;
      return std::all_of(at, at + 256, [](uint8_t b) { return b == 0xFF; });
    };
    size_t runs = 0;
    for (int bank = 0; bank < 8; ++bank) {
      for (auto [from, to] : {std::pair{0, 255}, std::pair{384, 511}}) {
        for (int block = from; block <= to; ++block) {
          if (!blank(bank, block) && (block == from || blank(bank, block - 1))) ++runs;
        }
      }
    }
    return runs;
  }
};

TEST_F(CliInterrupt, CtrlCDuringProgrammingStopsAtTheNextCancelCheck) {
  // Slow enough that the interrupt lands while the first run of blocks is being written.
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "20000"}));
  CliProcess cli(inFolder({"program", image, "--port", "COM1"}));
  ASSERT_TRUE(cli.waitForOutput("Programming Hand Control : 0%"));
  cli.signal(SIGINT);
  EXPECT_EQ(cli.wait(), 1);

  const std::string errors = cli.errors();
  EXPECT_NE(errors.find("Ctrl+C: programming stops before its next run of blocks."), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Cancelling Programming at this stage would leave the device in Program mode, "
                        "making the firmware unusable until reprogrammed!\n\n"
                        "Are you sure you want to Cancel Programming? Yes\n"
                        "Programming cancelled by user\n"),
            std::string::npos);
  EXPECT_EQ(cli.output().find("Programming Complete"), std::string::npos);
  hcsim.stop();
  // The run in flight was finished and acknowledged; no further run and no comparison followed.
  const size_t runsSent = commandsStarting("@@2");
  EXPECT_GE(runsSent, 1u);
  EXPECT_LT(runsSent, runsInImage());
  EXPECT_EQ(commandsStarting("@@8"), 0u);
}

TEST_F(CliInterrupt, SecondCtrlCEndsAtOnce) {
  ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "100000"}));
  CliProcess cli(inFolder({"program", image, "--port", "COM1"}));
  ASSERT_TRUE(cli.waitForOutput("Programming Hand Control : 0%"));
  cli.signal(SIGINT);
  ASSERT_TRUE(cli.waitForOutput("Press Ctrl+C again to end at once.", 20000, true));
  cli.signal(SIGINT);
  EXPECT_EQ(cli.wait(), 128 + SIGINT);
  EXPECT_EQ(cli.errors().find("Programming cancelled by user"), std::string::npos);
}

TEST_F(CliInterrupt, CtrlCIsAnsweredAtOnceWhileTheEraseRuns) {
  // The program sleeps through the erase; the press must wake it, not wait 30 s for the reply.
  ASSERT_TRUE(hcsim.start({"--erase-ms", "30000"}));
  CliProcess cli(inFolder({"program", image, "--port", "COM1"}));
  ASSERT_TRUE(cli.waitForOutput("Erasing Flash Memory"));
  cli.signal(SIGINT);
  ASSERT_TRUE(cli.waitForOutput("Press Ctrl+C again to end at once.", 10000, true)) << cli.errors();
  EXPECT_EQ(commandsStarting("@@2"), 0u) << "the erase was still running";
  cli.signal(SIGINT);
  EXPECT_EQ(cli.wait(), 128 + SIGINT);
}

TEST_F(CliInterrupt, CtrlCDuringVerificationStopsIt) {
  // A paced line: reading back every block takes minutes, so the interrupt lands mid-way.
  ASSERT_TRUE(hcsim.start({"--image", image, "--baud", "19200"}));
  CliProcess cli(inFolder({"verify", image, "--port", "COM1"}));
  ASSERT_TRUE(cli.waitForOutput("Verifying Hand Control : 0%"));
  cli.signal(SIGINT);
  EXPECT_EQ(cli.wait(), 1);
  EXPECT_NE(
      cli.errors().find("Ctrl+C: the verification stops before the next block.\nVerify cancelled by user\n"),
      std::string::npos)
      << cli.errors();
  EXPECT_EQ(cli.output().find("Contents are Identical"), std::string::npos);
}

// SIGTERM and SIGHUP are taken like the documented cancel, and the history says a signal
// stopped it and what is to be done.
TEST_F(CliInterrupt, SigtermDuringProgrammingStopsAtTheNextRunAndSaysSo) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ASSERT_TRUE(hcsim.start({"--erase-ms", "50", "--block-program-us", "20000"}));
    CliProcess cli(inFolder({"program", image, "--port", "COM1"}));
    ASSERT_TRUE(cli.waitForOutput("Programming Hand Control : 0%"));
    cli.signal(signal);
    EXPECT_EQ(cli.wait(), 1);
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_NE(cli.errors().find(name + ": programming stops before its next run of blocks."),
              std::string::npos)
        << cli.errors();
    // Nobody asked to cancel, and nobody is asked whether to.
    EXPECT_EQ(cli.errors().find("Are you sure you want to Cancel Programming?"), std::string::npos);
    EXPECT_EQ(cli.errors().find("Programming cancelled by user"), std::string::npos);
    hcsim.stop();
    EXPECT_FALSE(fs::exists(hcsim.path("journal.txt"))) << "the operation ended with its history line";
  }
  const CliRun history(inFolder({"history"}));
  EXPECT_NE(history.output().find("| Stopped by a signal during the runs: program it again |"),
            std::string::npos)
      << history.output();
  EXPECT_EQ(history.output().find("Stopped by the user"), std::string::npos);
}

// A program killed outright leaves its journal; the next start says the hand control was left
// half programmed and records it.
TEST_F(CliInterrupt, AProgramKilledOutrightIsNamedAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(killDuringTheFirstRun());
  hcsim.stop();
  ASSERT_TRUE(fs::exists(hcsim.path("journal.txt")));

  const CliRun next(inFolder({"history"}));
  EXPECT_NE(next.errors().find("The last operation on " + hcsim.path("ports/COM1")), std::string::npos)
      << next.errors();
  EXPECT_NE(next.errors().find("did not finish: program "), std::string::npos) << next.errors();
  EXPECT_NE(next.errors().find("The hand control's firmware is incomplete"), std::string::npos);
  EXPECT_NE(next.output().find("| Did not finish: the program ended during it; program it again |"),
            std::string::npos)
      << next.output();
  EXPECT_FALSE(fs::exists(hcsim.path("journal.txt")));
  const CliRun after(inFolder({"history"}));
  EXPECT_EQ(after.errors(), "") << "told once";
}

// Killed in the middle of a run, the program leaves the bootloader waiting for the rest of the
// run's blocks: it takes the next status's ping for block data and stays silent. The next status
// says so, not that the hand control is not in programming mode.
TEST_F(CliInterrupt, AStatusAfterAHalfSentRunSaysTheHandControlWaitsForItsRest) {
  ASSERT_NO_FATAL_FAILURE(killDuringTheFirstRun());

  const CliRun status(inFolder({"status", "--port", "COM1"}));
  EXPECT_EQ(status.exitCode, 3);
  EXPECT_NE(
      status.errors().find("The hand control did not answer.\n\nFirmware incomplete: the last programming "
                           "stopped at "),
      std::string::npos)
      << status.errors();
  EXPECT_NE(status.errors().find("It may still be in programming mode, waiting for the rest of a run"),
            std::string::npos);
  EXPECT_EQ(status.errors().find("not in programming mode"), std::string::npos) << status.errors();
}

}  // namespace
