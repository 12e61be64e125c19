// The hcsim program on a real pseudo-terminal, spoken to with plain POSIX terminal calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hcsimrunner.h"
#include "support/childprocess.h"
#include "tools/hcsim/sampleimage.h"

namespace {

// 64 KiB of the fixture's pattern, with NUL, LF, CR, XON, XOFF and 0xFF written into the block at
// 0x4000, which the sum command later checks.
std::vector<uint8_t> runData() {
  std::vector<uint8_t> data(0x10000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 7 + i / 256) & 0xFF);
  const uint8_t special[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF, 0x13, 0x13, 0x11};
  std::copy(std::begin(special), std::end(special), data.begin() + 0x4000);
  return data;
}

TEST(HcsimProgram, PingStatusRunAndTheDumpHoldsWhatWasSent) {
  HcsimRunner hcsim;
  // Makes an image file whose csum field reads 1A2B, for the simulator to start from.
  ASSERT_EQ(
      0, std::system((hcsim.program() + " --make-image " + hcsim.path("old.bin") + " --csum 1A2B").c_str()));
  ASSERT_TRUE(hcsim.start({"--image", hcsim.path("old.bin"), "--erase-ms", "50"}));
  ASSERT_TRUE(hcsim.openLine(hcsim.path("ports/COM1"), true));

  EXPECT_EQ("#", hcsim.exchange("@@100XXXXXX"));
  const std::string status = hcsim.exchange("@@3XXXXXXXX");
  ASSERT_EQ(96u, status.size());
  EXPECT_EQ("1A2B", status.substr(88, 4));

  const auto data = runData();
  EXPECT_EQ("#", hcsim.exchange("@@5XXXXXXXX"));
  EXPECT_EQ("#", hcsim.exchange("@@101XXXXXX"));
  // Count 00 sends 256 blocks, the whole of page 01.
  ASSERT_TRUE(hcsim.send("@@2000000XX"));
  ASSERT_TRUE(hcsim.send(data));
  EXPECT_EQ("#", hcsim.reply());
  unsigned sum = 0;
  for (size_t i = 0x4000; i < 0x4100; ++i) sum += data[i];
  char expected[4];
  // Two hex digits, '#' and the terminating NUL need four chars.
  std::snprintf(expected, sizeof expected, "%02X#", sum & 0xFF);
  // Page 01 offset 4000 count 01 is image 0x4000, the block holding the special bytes.
  EXPECT_EQ(expected, hcsim.exchange("@@8400001XX"));

  // The line closes first; the simulator must then exit with status 0 and leave a 1 MiB flash
  // dump.
  hcsim.closeLine();
  EXPECT_EQ(0, hcsim.stop());
  const auto flash = HcsimRunner::readFile(hcsim.path("flash.bin"));
  ASSERT_EQ(0x100000u, flash.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.begin())) << "page 01 holds image 0x00000-0x0FFFF";
  // The erase made all flash 0xFF and only page 01 was programmed.
  EXPECT_TRUE(std::all_of(flash.begin() + 0x10000, flash.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_FALSE(std::filesystem::exists(hcsim.path("ports/COM1"))) << "the link goes with the simulator";

  const auto log = hcsim.logLines();
  // One JSON line per command: ping, status, erase, page select, run, sum; the run is index 4.
  ASSERT_EQ(6u, log.size());
  EXPECT_NE(std::string::npos, log[0].find("\"command\":\"@@100XXXXXX\""));
  EXPECT_NE(std::string::npos,
            log[4].find("\"command\":\"@@2000000XX\",\"page\":1,\"offset\":0,\"count\":256,"
                        "\"blocks\":256,\"answered\":true"));
}

TEST(HcsimProgram, BusyDeviceSendsXoffAndXonOnTheLine) {
  HcsimRunner hcsim;
  ASSERT_TRUE(hcsim.start({"--erase-ms", "300"}));
  ASSERT_TRUE(hcsim.openLine(false));  // the tty passes XOFF and XON through as data
  // The 200 bytes follow the erase command at once, so they pile up in the input during the 300 ms
  // erase.
  ASSERT_TRUE(hcsim.send("@@5XXXXXXXX" + std::string(200, 'Z')));
  std::string seen = hcsim.reply();
  seen += hcsim.reply(300);  // XON may follow the "#"
  const size_t xoff = seen.find('\x13');
  const size_t xon = seen.find('\x11');
  ASSERT_NE(std::string::npos, xoff) << "200 bytes wait while the device erases";
  ASSERT_NE(std::string::npos, xon) << "the device drained its input";
  EXPECT_LT(xoff, xon);
  EXPECT_LT(xoff, seen.find('#'));
}

TEST(HcsimProgram, FaultFlags) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::string command;
    size_t replyLength;  // "#" included
    bool terminated;
  };
  // Status 94 gives 95 with '#', 96 gives 97, no terminator gives 95 bare characters, and stray
  // hex 5A00 puts two bytes before '#', giving 3.
  const std::vector<Row> rows = {
      {"silent", {"--silent"}, "@@100XXXXXX", 0, false},
      {"status of 94", {"--status-length", "94"}, "@@3XXXXXXXX", 95, true},
      {"status of 96", {"--status-length", "96"}, "@@3XXXXXXXX", 97, true},
      {"no terminator", {"--no-terminator"}, "@@3XXXXXXXX", 95, false},
      {"stray bytes", {"--stray-hex", "5A00"}, "@@100XXXXXX", 3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh simulator per row, so flags never mix.
    HcsimRunner hcsim;
    ASSERT_TRUE(hcsim.start(row.flags));
    ASSERT_TRUE(hcsim.openLine());
    const std::string reply = hcsim.exchange(row.command, 300);
    EXPECT_EQ(row.replyLength, reply.size());
    EXPECT_EQ(row.terminated, !reply.empty() && reply.back() == '#');
  }
}

TEST(HcsimProgram, LowerCaseStatusAndCorruptBlock) {
  HcsimRunner hcsim;
  // Block 0x10000 is corrupted; page 00 offset 0000 reaches it.
  ASSERT_TRUE(hcsim.start({"--lower-case", "--corrupt-block", "10000"}));
  ASSERT_TRUE(hcsim.openLine());
  EXPECT_EQ("ffff", hcsim.exchange("@@3XXXXXXXX").substr(88, 4));
  EXPECT_EQ("#", hcsim.exchange("@@100XXXXXX"));
  // 255 bytes of 0xFF and one of 0xFE sum to 0xFEFF, low byte ff.
  EXPECT_EQ("ff#", hcsim.exchange("@@8000001XX")) << "erased block sums to 00, but one byte reads fe";
  // The next block, 0x10100, is sound: 256 x 0xFF = 0xFF00, low byte 00.
  EXPECT_EQ("00#", hcsim.exchange("@@8010001XX"));
}

TEST(HcsimProgram, RejectsBadOptions) {
  HcsimRunner hcsim;
  const std::string quiet = " 2>/dev/null";
  // A non-numeric baud, --make-image without --csum, and a file that is not a 1 MiB image must
  // each give a non-zero status; stderr is discarded.
  EXPECT_NE(0, std::system((hcsim.program() + " --baud fast" + quiet).c_str()));
  EXPECT_NE(0, std::system((hcsim.program() + " --make-image " + hcsim.path("x.bin") + quiet).c_str()));
  std::ofstream(hcsim.path("short.bin")) << "not an image";
  EXPECT_NE(0, std::system((hcsim.program() + " --image " + hcsim.path("short.bin") + quiet).c_str()));
}

TEST(HcsimProgram, HelpIsAnAnswerNotAnError) {
  HcsimRunner hcsim;
  for (const char* flag : {"--help", "-h"}) {
    // Standard output only: the usage asked for is no error message.
    const std::string output = hcsim.path(std::string("usage") + flag);
    ChildProcess child;
    ASSERT_TRUE(child.start({hcsim.program(), flag}, output));
    EXPECT_EQ(0, child.wait()) << flag;
    const std::vector<uint8_t> bytes = HcsimProcess::readFile(output);
    const std::string text(bytes.begin(), bytes.end());
    // rfind from position 0 tests for the prefix only.
    EXPECT_EQ(0u, text.rfind("usage: hcsim", 0)) << flag << " printed: " << text;
  }
}

TEST(SampleImage, SparseSignedAndRepeatable) {
  const auto image = makeSampleImage(0x1A2B, 7);
  ASSERT_EQ(0x100000u, image.size());
  // The 55 AA pair at 0xFFE0, and the csum's low byte at 0xFFFE, high byte at 0xFFFF.
  EXPECT_EQ(0x55, image[0xFFE0]);
  EXPECT_EQ(0xAA, image[0xFFE1]);
  EXPECT_EQ(0x2B, image[0xFFFE]);
  EXPECT_EQ(0x1A, image[0xFFFF]);
  int used = 0;
  // 4096 blocks of 256 bytes cover 1 MiB; in each 512-block span, blocks 256 to 383 must stay
  // blank.
  for (size_t block = 0; block < 4096; ++block) {
    const bool blank = std::all_of(image.begin() + long(block * 256), image.begin() + long(block * 256 + 256),
                                   [](uint8_t b) { return b == 0xFF; });
    if (!blank) ++used;
    if (!blank && block % 512 >= 256 && block % 512 < 384)
      ADD_FAILURE() << "block never sent has data: " << block;
  }
  EXPECT_GT(used, 40);
  EXPECT_LT(used, 400) << "sparse, so a demo programs it in well under a minute";
  // The same arguments give the same image; a different second argument gives another.
  EXPECT_EQ(image, makeSampleImage(0x1A2B, 7));
  EXPECT_NE(image, makeSampleImage(0x1A2B, 8));
}

}  // namespace
