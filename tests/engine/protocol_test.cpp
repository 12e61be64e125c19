// The protocol table: the engine's and the simulated hand control's agree on every command, and
// the simulated hand control answers each command as the engine awaits it.
#include "engine/protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/firmwareimage.h"
#include "linkfixture.h"
#include "tools/hcsim/commandset.h"

namespace {

// Sizes are checked first: equal sizes and a by-name match for every engine command mean neither
// table has an extra entry, as long as names do not repeat.
TEST(ProtocolTable, EngineAndSimulatorAgreeOnEveryCommand) {
  ASSERT_EQ(protocol::kCommands.size(), kDeviceCommands.size());
  for (const BootloaderCommand& command : protocol::kCommands) {
    SCOPED_TRACE(command.name);
    // The simulator's entry is found by the engine command's name, and nullptr means no entry of
    // that name, so the comparisons below only run on a matched pair.
    const DeviceCommand* device = deviceCommand(command.name);
    ASSERT_NE(device, nullptr) << "the simulator does not know the command";
    EXPECT_EQ(command.opcode, device->opcode);
    EXPECT_EQ(command.replyLength, device->replyLength);
    EXPECT_EQ(command.timeoutMs, device->hostTimeoutMs);
    EXPECT_EQ(command.attempts, device->hostAttempts);
  }
}

TEST(ProtocolTable, TheSimulatedHandControlAnswersEveryCommandAsTheEngineAwaitsIt) {
  struct Row {
    const BootloaderCommand& command;
    // Drives the link through one command's whole exchange and returns the first outcome that is
    // not Answered, or the final one.
    std::function<LinkOutcome(LinkRig&)> exchange;
  };
  // Block 0x12 of bank 0 from this image goes out in the program-run exchange; only the outcome
  // and the logged command are checked, not the data.
  const FirmwareImage image;
  const Row rows[] = {
      {protocol::kPing, [](LinkRig& r) { return r.link.PingHC(); }},
      {protocol::kPageSelect, [](LinkRig& r) { return r.link.selectPage(3); }},
      {protocol::kProgramRun,
       [&image](LinkRig& r) {
         // Program run is three steps: the run command, one block of data, then the
         // acknowledgement. Any step not Answered ends the exchange with its own outcome, so a
         // failure shows up as that step's result.
         if (const LinkOutcome sent = r.link.sendProgramRun(0x1200, 1); sent != LinkOutcome::Answered)
           return sent;
         if (const LinkOutcome sent = r.link.SendBlockData(image, 0, 0x12); sent != LinkOutcome::Answered)
           return sent;
         return r.link.awaitRunAcknowledgement();
       }},
      {protocol::kStatus,
       [](LinkRig& r) {
         std::string status;
         return r.link.queryStatus(status);
       }},
      {protocol::kErase, [](LinkRig& r) { return r.link.EraseFlash(); }},
      {protocol::kBlockRead,
       [](LinkRig& r) {
         HandControlLink::Block data{};
         return r.link.ReadBlockData(0x1200, data, false);
       }},
      {protocol::kBlockSum,
       [](LinkRig& r) {
         int sum = -1;
         return r.link.ReadBlockSum(0x1200, sum, false);
       }},
  };
  // Keeps the rows in step with kCommands, so a command added to the table without an exchange
  // here fails.
  ASSERT_EQ(std::size(rows), protocol::kCommands.size()) << "a row for every command";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command.name);
    // A fresh rig per row, so the simulator's log holds only this row's traffic.
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    EXPECT_EQ(row.exchange(rig), LinkOutcome::Answered);
    // Exactly one logged command shows the engine sent it once, without retrying. In the
    // program-run row the block data does not appear as a second entry.
    ASSERT_EQ(rig.sim.log().size(), 1u) << "one command, sent once";
    // Every command's text starts with "@@" followed by its opcode, so the first three characters
    // identify it.
    EXPECT_EQ(rig.sim.log().back().text.substr(0, 3), std::string("@@") + row.command.opcode);
    EXPECT_TRUE(rig.sim.log().back().answered);
  }
}

}  // namespace
