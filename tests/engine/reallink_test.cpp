#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "engine/commport.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "support/hcsimprocess.h"
#include "support/scriptedprompter.h"

namespace {

namespace fs = std::filesystem;

// The real serial code, the link and the program state, talking to hcsim over a pseudo-terminal.
class RealLine : public ::testing::Test {
 protected:
  RealLine() {
    state.settings.gComPort = hcsim.port();  // a device path is taken as it is
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(HcsimProcess::program())) << "build the hcsim target first";
  }

  HcsimProcess hcsim{"reallink"};
  QtSerialPort port;
  QtHost host;
  ScriptedPrompter prompter;
  HandControlLink link{port, host};
  ProgramState state{link, prompter};
};

// The first block of the image's first page that is not blank, so reads show real data.
uint32_t firstDataBlock(const std::vector<uint8_t>& image) {
  for (uint32_t address = 0; address < 0x10000; address += 256) {
    if (std::any_of(image.begin() + address, image.begin() + address + 256,
                    [](uint8_t b) { return b != 0xFF; })) {
      return address;
    }
  }
  return 0;
}

TEST_F(RealLine, PingStatusBlockSumAndBlockRead) {
  const std::string imageFile = hcsim.makeImage("1234");
  ASSERT_FALSE(imageFile.empty());
  ASSERT_TRUE(hcsim.start({"--image", imageFile}));
  state.versions.gVersions = {{"", "GT", "1234", 4, 6}};

  ASSERT_TRUE(OpenCommPort(state));
  RefreshHCStatus(state);
  EXPECT_EQ(state.hc.gHCType, "GT");
  EXPECT_EQ(state.hc.gHCCsum, "1234");

  const std::vector<uint8_t> image = HcsimProcess::readFile(imageFile);
  ASSERT_EQ(image.size(), 0x100000u);
  const uint32_t address = firstDataBlock(image);
  HandControlLink::Block data{};
  int sum = -1;
  ASSERT_EQ(link.ReadBlockData(address, data, true), LinkOutcome::Answered);
  ASSERT_EQ(link.ReadBlockSum(address, sum, false), LinkOutcome::Answered);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + address));
  EXPECT_EQ(sum, std::accumulate(image.begin() + address, image.begin() + address + 256, 0) % 256);

  CloseCommPort(state);
  hcsim.stop();
  const std::vector<std::string> commands = hcsim.loggedCommands();
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
            (std::vector<std::string>{"@@100XXXXXX", "@@3XXXXXXXX", "@@100XXXXXX"}));
}

TEST_F(RealLine, BlockReadsAtTheLinesPaceAndShortRepliesAfterThem) {
  // At 19 200 baud a block's reply takes a quarter second, so the wait sleeps through it in a
  // few steps; the single "#" of the ping afterwards must still wake it.
  const std::string imageFile = hcsim.makeImage("1234");
  ASSERT_TRUE(hcsim.start({"--image", imageFile, "--baud", "19200"}));
  const std::vector<uint8_t> image = HcsimProcess::readFile(imageFile);
  ASSERT_EQ(image.size(), 0x100000u);
  const uint32_t first = firstDataBlock(image);

  ASSERT_TRUE(OpenCommPort(state));
  for (uint32_t address = first; address < first + 3 * 256; address += 256) {
    HandControlLink::Block data{};
    ASSERT_EQ(link.ReadBlockData(address, data, true), LinkOutcome::Answered);  // the ping selects page 00
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + address)) << address;
    EXPECT_EQ(link.PingHC(), LinkOutcome::Answered);
  }
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(RealLine, ARestLeavesAReplyToTheDriverWithoutWakingForEachByte) {
  ASSERT_TRUE(hcsim.start({"--baud", "19200"}));
  ASSERT_TRUE(OpenCommPort(state));
  const std::string command = "@@6000001XX";
  ASSERT_TRUE(port.write(reinterpret_cast<const uint8_t*>(command.data()), static_cast<int>(command.size())));
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  port.rest(600);  // the command's 6 ms on the line and the reply's 267 ms, with room to spare
  getrusage(RUSAGE_THREAD, &after);
  EXPECT_EQ(port.bytesWaiting(), 513);
  // Qt's notifier on the port would have woken this thread for most of the 513 bytes.
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 50);
}

TEST_F(RealLine, ProgramRunArrivesByteExact) {
  // The device programs slower than bytes arrive, so it has to hold us back with XOFF.
  ASSERT_TRUE(hcsim.start({"--erase-ms", "100", "--block-program-us", "1000"}));
  FirmwareImage image;
  const uint8_t awkward[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF, '#', '@'};
  const uint32_t base = 0x20000;  // bank 1, block 0: page 03, offset 0000
  for (uint32_t i = 0; i < 0x10000; ++i) {
    image.set(base + i,
              i % 2 == 0 ? awkward[(i / 2) % sizeof awkward] : static_cast<uint8_t>(i * 7 + i / 256));
  }

  ASSERT_TRUE(OpenCommPort(state));
  ASSERT_EQ(link.EraseFlash(), LinkOutcome::Answered);
  ASSERT_EQ(link.selectPage(HandControlLink::pageOf(base)), LinkOutcome::Answered);
  ASSERT_EQ(link.sendProgramRun(base, 256), LinkOutcome::Answered);
  for (int block = 0; block < 256; ++block)
    ASSERT_EQ(link.SendBlockData(image, 1, block), LinkOutcome::Answered);
  std::string reply = "old";
  EXPECT_EQ(link.ReadResponse(5000, reply), LinkOutcome::Answered);
  EXPECT_EQ(reply, "");
  CloseCommPort(state);
  hcsim.stop();

  const std::vector<uint8_t> flash = HcsimProcess::readFile(hcsim.path("flash.bin"));
  ASSERT_EQ(flash.size(), 0x100000u);
  EXPECT_TRUE(std::equal(flash.begin() + base, flash.begin() + base + 0x10000, image.data() + base));
  EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + base, [](uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(flash.begin() + base + 0x10000, flash.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(RealLine, OpeningFailsWithTheMessageBox) {
  state.settings.gComPort = hcsim.path("ports/COM7");
  EXPECT_FALSE(OpenCommPort(state));
  ASSERT_EQ(prompter.texts().size(), 1u);
  EXPECT_EQ(prompter.texts()[0].rfind("Error Opening COM Port\r\n\r\n", 0), 0u);
}

}  // namespace
