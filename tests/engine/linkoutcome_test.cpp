// What an exchange says about how it ended: a caller must be able to tell a silent hand control
// from a garbled reply, a pulled cable and a port closed under it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/firmwareimage.h"
#include "linkfixture.h"

namespace {

// Each row adds a fault to a fresh rig, runs one exchange, and checks its outcome and how many
// 11-byte commands went out, which shows whether the link tried again.
TEST(LinkOutcomes, EachExchangeSaysWhyItEnded) {
  struct Row {
    const char* name;
    std::function<void(LinkRig&)> fault;
    std::function<LinkOutcome(LinkRig&)> exchange;
    LinkOutcome expected;
    int timesSent;  // how often the command went out
  };
  const auto blockSum = [](LinkRig& r) {
    int sum = -1;
    // Block sum and block read both use address 0x1200, with no page select first.
    return r.link.ReadBlockSum(0x1200, sum, false);
  };
  const auto blockRead = [](LinkRig& r) {
    HandControlLink::Block data{};
    return r.link.ReadBlockData(0x1200, data, false);
  };
  const auto status = [](LinkRig& r) {
    std::string text;
    return r.link.queryStatus(text);
  };
  const Row rows[] = {
      {"answered", [](LinkRig&) {}, blockSum, LinkOutcome::Answered, 1},
      {"silent through every attempt", [](LinkRig& r) { r.sim.silence(); }, blockSum, LinkOutcome::NoReply,
       3},
      {"reply of the wrong length", [](LinkRig& r) { r.sim.statusLength(96); }, status,
       LinkOutcome::WrongReply, 1},
      {"reply of the right length that is not hex",
       [](LinkRig& r) {
         r.sim.silence();
         // 512 'G' characters and a "#" are the right length for a block, but not hex; this fails
         // as WrongReply after one attempt.
         r.host.at(50, [&r] { r.sim.injectBytes(std::string(512, 'G') + "#"); });
       },
       blockRead, LinkOutcome::WrongReply, 1},
      {"cable pulled as the command arrives: not tried again",
       [](LinkRig& r) { r.sim.hangUpAfterCommands(0); }, blockSum, LinkOutcome::LineLost, 1},
      {"port closed while the reply is awaited",
       [](LinkRig& r) {
         r.sim.silence();
         // Closing the port 300 ms into the erase's wait ends it as Stopped rather than waiting
         // out the time-out.
         r.host.at(300, [&r] { r.link.closePort(); });
       },
       [](LinkRig& r) { return r.link.EraseFlash(); }, LinkOutcome::Stopped, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    row.fault(rig);
    EXPECT_EQ(row.exchange(rig), row.expected);
    // Only the command bytes count here; every row sends 11 bytes per attempt.
    EXPECT_EQ(rig.sim.sent().size(), 11u * row.timesSent);
  }
}

TEST_F(LinkFixture, ACablePulledInTheMiddleOfARunFailsTheNextBlockAsLost) {
  ASSERT_TRUE(openPort());
  // A default image; only the line state matters here.
  const FirmwareImage image;
  ASSERT_EQ(link.sendProgramRun(0, 2), LinkOutcome::Answered);
  ASSERT_EQ(link.SendBlockData(image, 0, 0), LinkOutcome::Answered);
  sim.pullCable();
  EXPECT_EQ(link.SendBlockData(image, 0, 1), LinkOutcome::LineLost);
  // The run's acknowledgement wait reports LineLost too, instead of waiting for a "#".
  EXPECT_EQ(link.awaitRunAcknowledgement(), LinkOutcome::LineLost);
  // The run command is 11 bytes and one block 256 bytes, so exactly one block went out.
  EXPECT_EQ(sim.sent().size(), 11u + 256u) << "the second block never went";
}

TEST(LinkPort, AnExchangeOnAPortNeverOpenedIsStopped) {
  LinkRig rig;
  const FirmwareImage image;
  // Both an ordinary exchange and a block of a run return Stopped on a port never opened.
  EXPECT_EQ(rig.link.PingHC(), LinkOutcome::Stopped);
  EXPECT_EQ(rig.link.SendBlockData(image, 0, 0), LinkOutcome::Stopped);
  EXPECT_TRUE(rig.sim.sent().empty());
}

}  // namespace
