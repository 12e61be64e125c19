// The simulated bootloader's commands: page mapping, program runs, block read and sum, status.
#include <functional>

#include "handcontrolfixture.h"

namespace {

using BootloaderTest = HandControlFixture;

// Page 01 maps to image 0x00000-0x0FFFF, so a full run at offset 0000 fills exactly that range
// with every byte value.
TEST_F(BootloaderTest, RunOf256BlocksWithCount00FillsTheSelectedPage) {
  const auto data = pattern(0x10000);
  EXPECT_EQ("#", exchange("@@101XXXXXX"));
  sendRun(0x0000, data);  // count 256 goes out as 00
  EXPECT_EQ("#", reply());

  // The text carries count 00, yet the log records 256 blocks: the device reads a count of 00 as
  // 256.
  EXPECT_EQ("@@2000000XX", sim.log().back().text);
  EXPECT_EQ(256, sim.log().back().count);
  EXPECT_EQ(256, sim.log().back().blocks);
  EXPECT_EQ(1, sim.log().back().page);
  for (uint32_t address = 0; address < 0x10000; ++address) {
    ASSERT_EQ(data[address], sim.flashAt(address)) << "image address " << address;
  }
  // Page 00 begins at image 0x10000, just past the run's last byte; unprogrammed flash reads 0xFF.
  EXPECT_EQ(0xFF, sim.flashAt(0x10000)) << "page 00 untouched";
}

// Traced from the rows: page 03 offset 8000 lands at 0x28000, so page 03 begins at image 0x20000.
TEST_F(BootloaderTest, PageRegisterMapsToImageAddresses) {
  struct Row {
    const char* name;
    const char* page;
    int offset;
    uint32_t address;
  };
  const std::vector<Row> rows = {
      {"page 01 offset 0000", "01", 0x0000, 0x00000}, {"page 00 offset 0000", "00", 0x0000, 0x10000},
      {"page 00 offset FF00", "00", 0xFF00, 0x1FF00}, {"page 03 offset 8000", "03", 0x8000, 0x28000},
      {"page 0E offset FF00", "0E", 0xFF00, 0xFFF00},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Erasing first leaves every byte 0xFF, so no earlier row upsets the neighbour check.
    EXPECT_EQ("#", exchange("@@5XXXXXXXX"));
    EXPECT_EQ("#", exchange(std::string("@@1") + row.page + "XXXXXX"));
    sendRun(row.offset, std::vector<uint8_t>(256, 0x42));
    EXPECT_EQ("#", reply());
    EXPECT_EQ(0x42, sim.flashAt(row.address));
    EXPECT_EQ(0x42, sim.flashAt(row.address + 255));
    // A block at FF00 ends its page, so the byte before it is checked; other offsets check the
    // byte after, e.g. 0x28100 for page 03 offset 8000.
    const uint32_t neighbour = row.offset == 0xFF00 ? row.address - 1 : row.address + 256;
    EXPECT_EQ(0xFF, sim.flashAt(neighbour));
  }
}

TEST_F(BootloaderTest, BlockReadAndSumAnswerFromTheSelectedPage) {
  const auto data = pattern(256, 5);
  for (int i = 0; i < 256; ++i) sim.setFlashAt(0x1FF00 + uint32_t(i), data[size_t(i)]);
  for (int i = 0; i < 256; ++i) sim.setFlashAt(0x00100 + uint32_t(i), 0x01);

  EXPECT_EQ("#", exchange("@@100XXXXXX"));
  // After the digit come four hex digits of offset, two of count, then XX; FF00 count 01 on page
  // 00 reads image 0x1FF00 as two hex digits per byte plus '#', 513 characters.
  const std::string block = exchange("@@6FF0001XX");
  ASSERT_EQ(513u, block.size());
  unsigned sum = 0;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(hex(data[size_t(i)], 2), block.substr(size_t(2 * i), 2)) << "byte " << i;
    sum += data[size_t(i)];
  }
  EXPECT_EQ(hex(sum & 0xFF, 2) + "#", exchange("@@8FF0001XX"));

  EXPECT_EQ("#", exchange("@@101XXXXXX"));
  EXPECT_EQ("00#", exchange("@@8010001XX")) << "256 bytes of 0x01 sum to 0x00";
}

TEST_F(BootloaderTest, StatusCarriesTheCsumAtCharacters89To92) {
  std::vector<uint8_t> image(0x100000, 0xFF);
  image[0xFFE0] = 0x55;
  image[0xFFE1] = 0xAA;
  image[0xFFFE] = 0x2B;
  image[0xFFFF] = 0x1A;
  ASSERT_TRUE(sim.loadImage(image));

  const std::string status = exchange("@@3XXXXXXXX");
  ASSERT_EQ(96u, status.size());
  EXPECT_EQ('#', status.back());
  // Characters 89 to 92 give byte 0xFFFF then 0xFFFE, so 0x1A and 0x2B read as 1A2B.
  EXPECT_EQ("1A2B", status.substr(88, 4));
  EXPECT_EQ(std::string::npos, status.substr(0, 95).find_first_not_of("0123456789ABCDEF"));

  EXPECT_EQ("#", exchange("@@5XXXXXXXX"));
  EXPECT_EQ("FFFF", exchange("@@3XXXXXXXX").substr(88, 4)) << "erased flash";
}

TEST_F(BootloaderTest, EraseAnswersAfterTheEraseTime) {
  sim.setEraseMs(9000);
  sim.setFlashAt(0x12345, 0x00);
  send("@@5XXXXXXXX");
  // Nothing by tick 8999; the '#' comes at exactly 9000 ms.
  EXPECT_EQ("", reply(8999));
  EXPECT_EQ("#", reply());
  EXPECT_EQ(9000, host.tickCount());
  EXPECT_EQ(0xFF, sim.flashAt(0x12345));
}

TEST_F(BootloaderTest, ProgrammingWithoutEraseOnlyClearsBits) {
  EXPECT_EQ("#", exchange("@@101XXXXXX"));
  sendRun(0x0000, std::vector<uint8_t>(256, 0xF0));
  EXPECT_EQ("#", reply());
  sendRun(0x0000, std::vector<uint8_t>(256, 0x3C));
  EXPECT_EQ("#", reply());
  // Programming only clears bits: 0xF0 then 0x3C leaves 0xF0 & 0x3C = 0x30.
  EXPECT_EQ(0x30, sim.flashAt(0x00000));
}

TEST_F(BootloaderTest, LogKeepsEveryCommandWithItsTime) {
  sim.setEraseMs(1000);
  send("@@5XXXXXXXX");
  send("@@101XXXXXX");  // waits in the device's input while it erases
  EXPECT_EQ("#", reply());
  EXPECT_EQ("#", reply());
  sendRun(0x8000, std::vector<uint8_t>(512, 0x00));
  // Read only to keep replies in step; @@7 is unknown, so a 100 ms wait suffices.
  reply();
  exchange("@@7XXXXXXXX", 100);

  const auto& log = sim.log();
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ("@@5XXXXXXXX", log[0].text);
  EXPECT_EQ(0, log[0].timeMs());
  // The page select waited in the input until the 1000 ms erase ended.
  EXPECT_EQ(1000, log[1].timeMs());
  EXPECT_EQ(0x8000, log[2].offset);
  // 512 bytes make two blocks.
  EXPECT_EQ(2, log[2].count);
  EXPECT_EQ(2, log[2].blocks);
  EXPECT_TRUE(log[2].answered);
  EXPECT_FALSE(log[3].known);
  EXPECT_FALSE(log[3].answered);
}

TEST_F(BootloaderTest, NoiseBetweenCommandsIsIgnored) {
  // The length 5 keeps the NUL in the noise; one log entry means the noise is not logged as a
  // command.
  EXPECT_EQ("#", exchange(std::string("\r\n\x00Z@", 5) + "@@103XXXXXX"));
  EXPECT_EQ(3, sim.pageRegister());
  EXPECT_EQ(1u, sim.log().size());
}

}  // namespace
