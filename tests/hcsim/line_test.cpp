// The simulated line: pacing at the baud rate, replies in virtual time, XON/XOFF flow control.
#include "handcontrolfixture.h"

namespace {

using LineTest = HandControlFixture;

TEST_F(LineTest, PacedCommandIsHeardAfterItsLineTime) {
  sim.setSettings(LineSettings{});
  sim.paceWrites();
  sim.paceReplies();
  send("@@100XXXXXX");
  EXPECT_EQ(11, sim.bytesToWrite());
  EXPECT_TRUE(sim.waitReadable(1000));
  // 11 bytes out and 1 byte back at 1920 bytes a second: 6.25 ms, seen at the next whole ms.
  EXPECT_EQ(7, host.tickCount());
  EXPECT_EQ(0, sim.bytesToWrite());
  EXPECT_EQ("#", reply());
}

TEST_F(LineTest, WaitEndsAtItsTimeOutWhenNothingIsDue) {
  send("@@3XXXXXXXX");
  reply();
  const int64_t start = host.tickCount();
  EXPECT_FALSE(sim.waitReadable(10));
  EXPECT_EQ(start + 10, host.tickCount());
}

TEST_F(LineTest, PacedRunOf64KTakesItsLineTimeAndArrivesExact) {
  sim.paceWrites();
  sim.setBlockProgramUs(40000);  // long enough for a backlog after every block
  sim.setSoftwareFlowControl(true);
  const auto data = pattern(0x10000, 3);
  exchange("@@5XXXXXXXX");
  exchange("@@101XXXXXX");
  const int64_t start = host.tickCount();
  sendRun(0x0000, data);
  EXPECT_GT(sim.bytesToWrite(), 60000) << "the port holds what the line has not carried yet";
  EXPECT_EQ("#", reply(60000));
  // 65547 bytes at 1920 bytes a second, and the line stood still while the device was busy.
  EXPECT_GE(host.tickCount() - start, 34139 + 40);
  EXPECT_EQ(255, sim.xoffCount()) << "after every block but the last";
  EXPECT_EQ(0, sim.overruns());
  for (uint32_t address = 0; address < 0x10000; ++address) ASSERT_EQ(data[address], sim.flashAt(address));
}

TEST_F(LineTest, BusyDeviceSendsXoffAndThePortHoldsBackTheRest) {
  sim.setSoftwareFlowControl(true);
  sim.setXoffThreshold(32);
  sim.setEraseMs(2000);
  send("@@5XXXXXXXX");
  send("@@101XXXXXX");
  sendRun(0x0000, std::vector<uint8_t>(256, 0x00));

  // 33 bytes wait in the erasing device's input, one more than it lets build up.
  EXPECT_TRUE(sim.xoffActive());
  EXPECT_EQ(1, sim.xoffCount());
  EXPECT_EQ(11 + 11 + 256 - 33, sim.bytesToWrite());

  EXPECT_EQ("#", reply());  // the erase
  EXPECT_EQ(2000, host.tickCount());
  EXPECT_EQ("#", reply());  // the page select
  EXPECT_EQ("#", reply());  // the run
  EXPECT_FALSE(sim.xoffActive());
  EXPECT_EQ(0, sim.bytesToWrite());
  EXPECT_EQ(0x00, sim.flashAt(0x00FF));
}

TEST_F(LineTest, WithoutFlowControlXoffArrivesAsDataAndBytesAreLost) {
  sim.setSoftwareFlowControl(false);
  sim.setEraseMs(2000);
  send("@@5XXXXXXXX");
  send(std::vector<uint8_t>(1000, 0x00));
  EXPECT_EQ(0, sim.bytesToWrite());
  EXPECT_GT(sim.overruns(), 0);
  uint8_t byte = 0;
  ASSERT_EQ(1, sim.read(&byte, 1));
  EXPECT_EQ(0x13, byte);
  EXPECT_EQ("#", reply());
  ASSERT_EQ(1, sim.read(&byte, 1));
  EXPECT_EQ(0x11, byte) << "XON once the device has drained its input";
}

TEST_F(LineTest, ClosingDropsUnreadRepliesAndWaitingOnAClosedPortTakesItsTime) {
  send("@@100XXXXXX");
  EXPECT_EQ(1, sim.bytesWaiting());
  sim.close();
  EXPECT_FALSE(sim.waitReadable(10));
  EXPECT_EQ(10, host.tickCount());
  ASSERT_TRUE(sim.open());
  EXPECT_EQ(0, sim.bytesWaiting());
}

}  // namespace
