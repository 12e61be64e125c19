// Programming and verification end to end: the real serial code on a pseudo-terminal served by
// the hcsim program.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/commport.h"
#include "engine/link.h"
#include "engine/programming.h"
#include "engine/verification.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "programmingfixture.h"
#include "support/hcsimprocess.h"
#include "support/scriptedprompter.h"

namespace {

// Drives the real serial code through QtSerialPort against the hcsim process: it programs a sparse
// image, runs a full verify, then stops hcsim and compares its flash file with the image, so the
// file is read only after the process has ended.
TEST(ProgrammingRealLine, SparseImageProgrammedAndVerified) {
  ASSERT_TRUE(std::filesystem::exists(HcsimProcess::program())) << "build the hcsim target first";
  HcsimProcess hcsim("program");
  const std::string imageFile = hcsim.makeImage("3C4D");
  ASSERT_FALSE(imageFile.empty());
  ASSERT_TRUE(hcsim.start({"--erase-ms", "200"}));

  QtSerialPort port;
  QtHost host;
  ScriptedPrompter prompter;
  HandControlLink link(port, host);
  ProgramState state{link, prompter};
  state.settings.gComPort = hcsim.port();
  ASSERT_EQ(state.FirmwareImage.LoadFirmwareFile(imageFile), kFirmwareLoaded);
  RecordingProgressView view;

  ASSERT_TRUE(OpenCommPort(state));
  // ProgramHC is entered with gProgramming already set, as the fixture's Program() also does
  // before calling it.
  state.flags.gProgramming = true;
  EXPECT_TRUE(ProgramHC(state.flashJob(), view));
  EXPECT_TRUE(state.lastVerification.completed());
  EXPECT_TRUE(state.lastVerification.differingBlocks.empty());
  EXPECT_EQ(view.texts.back(), "Programming Complete : 100%");
  EXPECT_TRUE(FullVerifyHC(state.flashJob(), view));
  EXPECT_TRUE(prompter.prompts().empty()) << prompter.last().text;
  CloseCommPort(state);
  hcsim.stop();

  const std::vector<uint8_t> image = HcsimProcess::readFile(imageFile);
  const std::vector<uint8_t> flash = HcsimProcess::readFile(hcsim.path("flash.bin"));
  // The flash file is 0x100000 bytes (1 MB), and the image file is read at the same addresses, so
  // both are laid out alike.
  ASSERT_EQ(flash.size(), 0x100000u);
  int programmed = 0;
  for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
    for (int block = 0; block < FirmwareImage::kBlocksPerBank; ++block) {
      // Blocks 256–383 of a bank are never sent, and blank blocks are not programmed, so neither
      // is compared; the rig's flashMatchesProgrammedBlocks skips the same blocks.
      if ((block >= 256 && block < 384) || state.FirmwareImage.IsBlockBlank(bank, block)) continue;
      const uint32_t at = FirmwareImage::blockAddress(bank, block);
      EXPECT_TRUE(std::equal(flash.begin() + at, flash.begin() + at + 256, image.begin() + at))
          << "bank " << bank << " block " << block;
      ++programmed;
    }
  }
  EXPECT_GT(programmed, 10) << "a sparse image with data in it";
  int runs = 0;
  // Each "@@2" command is one program run, so more than one shows the sparse image went out as
  // several runs.
  for (const std::string& command : hcsim.loggedCommands()) runs += command.rfind("@@2", 0) == 0;
  EXPECT_GT(runs, 1);
}

}  // namespace
