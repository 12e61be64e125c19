// Reading the hand control's firmware back, saving it as a backup, and the history of
// operations, against the simulated hand control on a virtual clock.
#include "engine/readback.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/history.h"
#include "engine/operationcontrol.h"
#include "programmingfixture.h"
#include "support/scratchfolder.h"
#include "text/hexpad.h"

namespace {

class ReadBack : public ProgrammingFixture {
 protected:
  // Bank 0 gets data in both halves and bank 3 in its high half. The image is then flashed into
  // the simulator.
  ReadBack() {
    fill(0, 0, 5);
    fill(0, 255, 255);
    fill(3, 384, 400);
    flashTheImage();
    // Data the hand control holds where programming never writes: a backup leaves it out.
    for (uint32_t i = 0; i < 256; ++i) sim.setFlashAt(FirmwareImage::blockAddress(2, 300) + i, 0x12);
  }

  // A read-back runs with gVerifying set, like a verification, so a stop request during it sets
  // gCancelVerify.
  VerifyEnd Read() {
    state.flags.gVerifying = true;
    return ReadBackHC(state.flashJob(), view, read);
  }

  // Receives the whole image as read, sized to FirmwareImage::kSize when the read completes.
  std::vector<uint8_t> read;
};

TEST_F(ReadBack, ReadsEveryBlockProgrammingCoversAndLeavesTheRestBlank) {
  EXPECT_EQ(Read(), VerifyEnd::Completed);
  ASSERT_EQ(read.size(), FirmwareImage::kSize);
  for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
    for (int block = 0; block < FirmwareImage::kBlocksPerBank; ++block) {
      const uint32_t at = FirmwareImage::blockAddress(bank, block);
      // In each bank, blocks 0 to 255 and 384 onward are read. Blocks 256 to 383 are not asked for
      // and come back as 0xFF, so the simulator's data in bank 2 block 300 does not reach the
      // backup.
      const bool covered = block < 256 || block >= 384;
      for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(read[at + i], covered ? sim.flashAt(at + i) : 0xFF)
            << "bank " << bank << " block " << block;
      }
    }
  }
  // Every covered block is read even when the image leaves it blank: 384 blocks per bank across 8
  // banks is 3072 reads.
  EXPECT_EQ(commandsStartingWith("@@6").size(), 8u * 384u) << "blank blocks are read too";
  // Two halves per bank, one select each, gives 16 selects for 8 banks.
  EXPECT_EQ(commandsStartingWith("@@1").size(), 16u) << "one page select a half";
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(view.texts.back(), "Reading Hand Control : 100%");
}

TEST_F(ReadBack, StopsOnCancelOnAFailedReadAndOnALostLine) {
  struct Row {
    const char* name;
    std::function<void()> fault;  // once block 1 of bank 0 was asked for
    VerifyEnd end;
    std::vector<std::string> texts;
    std::vector<PromptKind> kinds;
  };
  const std::vector<Row> rows = {
      {"a block that cannot be read, Cancel",
       [this] { sim.silence(); },
       VerifyEnd::StoppedByUser,
       {"Error Reading Data at Bank: 0, Block: 2", "Reading stopped: nothing was saved."},
       {PromptKind::ReadBackFailed, PromptKind::ReadingStopped}},
      {"the Cancel button",
       [this] { state.flags.gCancelVerify = true; },
       VerifyEnd::CancelledByButton,
       {"Reading stopped: nothing was saved."},
       {PromptKind::ReadingStopped}},
      {"the line goes away",
       [this] { sim.hangUpAfterCommands(0); },
       VerifyEnd::LinkLost,
       {HandControlLink::kLinkLostMessage},
       {PromptKind::LinkLost}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(healthyLine());
    // Clears any cancel flag the previous row left, so each row starts with nothing running.
    state.flags = {};
    // The fault fires after the read of bank 0 block 1. In the first row the silence then fails
    // the next read, which is why the message names block 2.
    after("@@6010001XX", row.fault);
    // Cancel answers the read-failure question in the first row. In the other rows no such
    // question is asked and the queued answer goes unused.
    prompter.answer(PromptAnswer::Cancel);
    EXPECT_EQ(Read(), row.end);
    EXPECT_EQ(prompter.texts(), row.texts);
    EXPECT_EQ(prompter.kinds(), row.kinds);
    // The recorded end of the last verification matches the returned one, whichever way the read
    // stopped.
    EXPECT_EQ(state.lastVerification.end, row.end);
  }
}

// Every operation leaves one line in the program's history, with what the user was told.
TEST_F(ReadBack, OperationsAreRecordedAndABackupIsSavedAsFirmware) {
  ScratchFolder folder("history");
  state.folder = folder.folder().string();
  state.gFirmwareFile = "GT-406.bin";
  state.versions.gVersions = {{"A", "GT", "AA55", 4, 6}};
  // The hand control's identity is set as if it had answered with CSUM 1A2B. The history line
  // below reports it as GT 4.05.
  state.hc = {"GT", 4, 5, "1A2B", true};  // as the hand control answered
  OperationControl control(state);

  std::vector<uint8_t> image;
  const OperationResult read = control.readBack(view, image);
  ASSERT_TRUE(read.clean());
  const std::string saved = saveBackup(state.folder, state.settings.gComPort, state.versions, image);
  // The CSUM word is little-endian at the image's end, with the low byte at 0xFFFE. Bytes 0x2B
  // then 0x1A give "1A2B".
  const std::string csum = HexPad(static_cast<uint32_t>(image[0xFFFE] | image[0xFFFF] << 8), 4);
  // rfind with position 0 is a starts-with test on the returned file name.
  EXPECT_EQ(saved.rfind("Backup-" + csum + "-", 0), 0u) << saved;
  std::ifstream copy(folder.path(saved), std::ios::binary);
  const std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onDisk, image);
  // The description file has the backup's name with its last four characters, the ".bin"
  // extension, replaced by ".txt".
  std::ifstream description(folder.path(saved.substr(0, saved.size() - 4) + ".txt"));
  std::string firstLine;
  std::getline(description, firstLine);
  EXPECT_NE(firstLine.find("CSUM " + csum), std::string::npos) << firstLine;
  EXPECT_NE(saveBackup(state.folder, state.settings.gComPort, state.versions, image), saved)
      << "a second copy does not overwrite the first";

  // Corrupting block 0 makes the fast verify find one difference. The Yes answer lets it run on,
  // but the result is still not clean.
  sim.corruptBlock(0x0000);
  prompter.answer(PromptAnswer::Yes);
  const OperationResult verify = control.verify(view, VerifyStrength::Fast);
  EXPECT_FALSE(verify.clean());

  const std::vector<std::string> lines = historyLines(state.folder);
  ASSERT_EQ(lines.size(), 2u);
  // The port as the link opened it (the simulated hand control has no device of its own).
  EXPECT_NE(lines[0].find(" | COM1 | GT 4.05 CSUM 1A2B | read back | Read back whole | "), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" | fast verify against GT-406.bin"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" | 1 block differs | "), std::string::npos) << lines[1];
  // Looking up the last operation by CSUM ignores letter case, and returns the verify line because
  // it is the later one.
  EXPECT_EQ(lastOperationOn(state.folder, "1a2b"), lines[1]);
  // A CSUM with no recorded operation gives an empty string.
  EXPECT_EQ(lastOperationOn(state.folder, "FFFF"), "");
}

TEST(History, DurationsReadAsAPersonWouldSayThem) {
  // Durations are in milliseconds. Seconds are truncated, so 400 ms is "0 s".
  EXPECT_EQ(durationText(400), "0 s");
  EXPECT_EQ(durationText(12'300), "12 s");
  // 412000 ms is 412 s, which is 6 min 52 s.
  EXPECT_EQ(durationText(412'000), "6 min 52 s");
  // 3720000 ms is 62 minutes. From an hour on, seconds are dropped and minutes are padded to two
  // digits: "1 h 02 min".
  EXPECT_EQ(durationText(3'720'000), "1 h 02 min");
}

}  // namespace
