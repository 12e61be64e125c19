// The faults the simulated hand control can show, each as the link would meet it.
#include <functional>

#include "handcontrolfixture.h"

namespace {

// Each test starts from an erased image whose csum bytes read ABCD in the status, loaded after the
// fixture has opened the port.
class FaultsTest : public HandControlFixture {
 protected:
  void SetUp() override {
    HandControlFixture::SetUp();
    std::vector<uint8_t> image(0x100000, 0xFF);
    image[0xFFFE] = 0xCD;
    image[0xFFFF] = 0xAB;
    ASSERT_TRUE(sim.loadImage(image));
  }
};

struct FaultRow {
  const char* name;
  // Applies one fault to the simulator; commands[i] must be answered by replies[i].
  std::function<void(SimulatedHandControl&)> inject;
  std::vector<std::string> commands;
  std::vector<std::string> replies;  // "" when nothing arrives within 6 s
};

TEST_F(FaultsTest, EachFaultShowsInTheReplies) {
  const std::string status = exchange("@@3XXXXXXXX");
  ASSERT_EQ(96u, status.size());
  // The status before any fault: 95 hex characters without '#', from which each status row's
  // expected reply is built.
  const std::string body = status.substr(0, 95);
  std::string lower = body;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));

  const std::vector<FaultRow> rows = {
      {"silence", [](auto& s) { s.silence(); }, {"@@100XXXXXX", "@@3XXXXXXXX"}, {"", ""}},
      {"every 3rd reply dropped",
       [](auto& s) { s.dropReplyEvery(3); },
       {"@@100XXXXXX", "@@100XXXXXX", "@@100XXXXXX", "@@100XXXXXX"},
       {"#", "#", "", "#"}},
      {"status of 94", [](auto& s) { s.statusLength(94); }, {"@@3XXXXXXXX"}, {body.substr(0, 94) + "#"}},
      {"status of 96", [](auto& s) { s.statusLength(96); }, {"@@3XXXXXXXX"}, {body + "0#"}},
      {"no terminator", [](auto& s) { s.omitTerminator(); }, {"@@3XXXXXXXX", "@@100XXXXXX"}, {body, ""}},
      {"lower-case hex", [](auto& s) { s.lowerCaseHex(); }, {"@@3XXXXXXXX"}, {lower + "#"}},
      {"stray bytes before replies",
       [](auto& s) { s.strayBytesBeforeReplies(std::string("\0Z", 2)); },
       {"@@100XXXXXX"},
       {std::string("\0Z#", 3)}},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing before each row keeps one row's fault out of the next.
    sim.clearFaults();
    exchange("@@100XXXXXX");  // the dropped-reply count starts from a known command
    row.inject(sim);
    // Log size before the row, so a missing reply can be told apart from an unheard command.
    const size_t first = sim.log().size();
    for (size_t i = 0; i < row.commands.size(); ++i) {
      // The time-out of the longest command of the table.
      EXPECT_EQ(row.replies[i], exchange(row.commands[i], 6000)) << "command " << i + 1;
    }
    EXPECT_EQ(first + row.commands.size(), sim.log().size()) << "the device heard every command";
  }
}

TEST_F(FaultsTest, SilentDeviceCostsOnlyVirtualTime) {
  sim.silence();
  send("@@100XXXXXX");
  // The wait returns false after exactly 5000 virtual ms, and no reply is queued.
  EXPECT_FALSE(sim.waitReadable(5000));
  EXPECT_EQ(5000, host.tickCount());
  EXPECT_EQ(0, sim.bytesWaiting());
}

TEST_F(FaultsTest, UnacknowledgedRunStillWritesAndTheNextRunIsAcknowledged) {
  sim.leaveRunsUnacknowledged(1);
  exchange("@@101XXXXXX");
  sendRun(0x0000, std::vector<uint8_t>(256, 0x11));
  // No '#' within 5000 ms, yet the data is in flash and the log marks the run unanswered.
  EXPECT_EQ("", reply(5000));
  EXPECT_EQ(0x11, sim.flashAt(0x0000));
  EXPECT_FALSE(sim.log().back().answered);
  sendRun(0x0100, std::vector<uint8_t>(256, 0x13));
  EXPECT_EQ("#", reply(5000));
}

TEST_F(FaultsTest, CorruptBlockReadsAndSumsDifferentlyFromItsFlash) {
  for (uint32_t i = 0; i < 256; ++i) sim.setFlashAt(0x20000 + i, 0x01);
  sim.corruptBlock(0x20000);
  // Page 03 offset 0000 is image 0x20000, the corrupted block.
  exchange("@@103XXXXXX");
  EXPECT_EQ("FF#", exchange("@@8000001XX")) << "256 x 0x01 sum to 00, but one reads 00";
  // The read shows the bad byte too: its first byte reads 00.
  EXPECT_EQ("00", exchange("@@6000001XX").substr(0, 2));
  EXPECT_EQ(0x01, sim.flashAt(0x20000)) << "flash itself holds the right byte";
  EXPECT_EQ("00#", exchange("@@8010001XX")) << "the next block is sound";
}

TEST_F(FaultsTest, ByteFlippedWhenWrittenLandsInFlash) {
  // Only 0x00005 flips: 0x0F written there lands as 0xF0 while 0x00004 keeps 0x0F; the erase first
  // makes every byte 0xFF, so the result shows the flip alone.
  sim.flipOnWrite(0x00005);
  exchange("@@5XXXXXXXX");
  exchange("@@101XXXXXX");
  sendRun(0x0000, std::vector<uint8_t>(256, 0x0F));
  EXPECT_EQ("#", reply());
  EXPECT_EQ(0x0F, sim.flashAt(0x00004));
  EXPECT_EQ(0xF0, sim.flashAt(0x00005));
}

TEST_F(FaultsTest, PortThatCannotOpen) {
  // SetUp already opened the port, so it is closed before the failing open.
  sim.close();
  sim.failOpen(SerialOpenError::PermissionDenied);
  EXPECT_FALSE(sim.open());
  EXPECT_FALSE(sim.isOpen());
  EXPECT_EQ(SerialOpenError::PermissionDenied, sim.lastOpenError());
  EXPECT_FALSE(sim.write(reinterpret_cast<const uint8_t*>("@@100XXXXXX"), 11));
  sim.failOpen(SerialOpenError::None);
  EXPECT_TRUE(sim.open());
  // SetUp's open and this one; the failed attempt is not counted.
  EXPECT_EQ(2, sim.openCount());
}

TEST_F(FaultsTest, InjectedNoiseWaitsToBeFlushed) {
  sim.injectBytes("9F");
  // The injected bytes wait unread and arrive ahead of the next reply.
  EXPECT_EQ(2, sim.bytesWaiting());
  EXPECT_EQ("9F#", exchange("@@100XXXXXX"));
}

}  // namespace
