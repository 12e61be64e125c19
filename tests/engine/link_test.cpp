/*
 * Tests HandControlLink against a SimulatedHandControl on LinkRig's virtual clock: per-command
 * time-outs and attempt counts, how waits sleep and when they look again, reply length and
 * terminator rules, flushing of stray bytes, the mapping of image addresses to a page and an
 * offset, and a paced 64 KB program run under flow control. Times are virtual milliseconds from
 * host.tickCount and lineMs gives the line time of a byte count at 19 200 baud, which lets the
 * bounds be tight.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/firmwareimage.h"
#include "linkfixture.h"

namespace {

constexpr int kPauses = 200;  // after a failed attempt: 100 ms before the flush, 100 ms before re-sending

// For each command, a silent device must get every attempt, each lasting its line time, its whole
// time-out and the pauses. For page select: lineMs(11) = (110000 + 19199) / 19200 = 6, so each
// attempt is 6 + 5000 + 200 = 5206 ms and three attempts take 15618 to 15648 ms.
TEST(LinkTimeOuts, SilentHandControlGetsEveryAttemptAndTheFullTimeOut) {
  struct Case {
    const char* name;
    std::string command;
    int timeoutMs;
    int attempts;
    std::function<LinkOutcome(HandControlLink&)> call;
  };
  const Case cases[] = {
      {"ping", "@@100XXXXXX", 1000, 1, [](HandControlLink& l) { return l.PingHC(); }},
      {"page select", "@@103XXXXXX", 5000, 3, [](HandControlLink& l) { return l.selectPage(3); }},
      {"status", "@@3XXXXXXXX", 2000, 1,
       [](HandControlLink& l) {
         std::string reply;
         return l.queryStatus(reply);
       }},
      {"erase", "@@5XXXXXXXX", 20000, 1, [](HandControlLink& l) { return l.EraseFlash(); }},
      {"block read", "@@6120001XX", 3000, 3,
       [](HandControlLink& l) {
         HandControlLink::Block data;
         return l.ReadBlockData(0x31200, data, false);
       }},
      {"block sum", "@@8FF0001XX", 5000, 3,
       [](HandControlLink& l) {
         int sum = 0;
         return l.ReadBlockSum(0x1FF00, sum, false);
       }},
  };
  for (const Case& c : cases) {
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    rig.sim.silence();
    LinkOutcome outcome = LinkOutcome::Answered;
    // The call runs inside timed, so elapsed counts only the virtual time of the exchange.
    const int64_t elapsed = rig.timed([&] { outcome = c.call(rig.link); });
    EXPECT_EQ(outcome, LinkOutcome::NoReply) << c.name;
    EXPECT_EQ(rig.timesSent(c.command), c.attempts) << c.name;
    // The command is 11 bytes long, so the bytes sent are exactly 11 per attempt.
    EXPECT_EQ(rig.sim.sent().size(), 11u * c.attempts) << c.name << ": whole command each time, nothing else";
    // Each attempt waits its whole time-out once the command has left on the line, never less,
    // and at most one wait slice more.
    const int64_t perAttempt = LinkRig::lineMs(11) + c.timeoutMs + kPauses;
    EXPECT_GE(elapsed, c.attempts * perAttempt) << c.name;
    EXPECT_LE(elapsed, c.attempts * (perAttempt + 10)) << c.name;
  }
}

// A "#" injected at 4990 ms into a 5000 ms wait is still taken, and the wait ends before the
// time-out plus the command's line time.
TEST_F(LinkFixture, ReplyJustBeforeTheTimeOutIsTaken) {
  ASSERT_TRUE(openPort());
  sim.silence();
  const uint8_t command[] = {'@', '@', '1', '0', '0', 'X', 'X', 'X', 'X', 'X', 'X'};
  ASSERT_EQ(link.writeBytes(command, sizeof command), LinkOutcome::Answered);
  host.at(4990, [this] { sim.injectBytes("#"); });
  std::string reply = "old";
  // A lone "#" is an empty reply, so the old text in `reply` is replaced by "".
  EXPECT_EQ(link.ReadResponse(5000, reply), LinkOutcome::Answered);
  EXPECT_EQ(reply, "");
  EXPECT_LT(host.tickCount(), 5000 + LinkRig::lineMs(11));
}

// A click scheduled 2500 ms into the erase's 20000 ms wait runs at exactly 2500 ms, although the
// wait sleeps in long stretches.
TEST_F(LinkFixture, ALongWaitSleepsThroughAndHandlesAClickAtItsMoment) {
  ASSERT_TRUE(openPort());
  sim.silence();
  int64_t clickedAt = -1;
  host.at(2500, [&] { clickedAt = host.tickCount(); });
  const int waitsBefore = sim.waitCount();
  EXPECT_NE(link.EraseFlash(), LinkOutcome::Answered);
  EXPECT_EQ(clickedAt, 2500);
  // One wait for the command to leave, one for the reply: not one every few milliseconds.
  EXPECT_LE(sim.waitCount() - waitsBefore, 3);
}

// With writes and replies paced, the 513-byte reply (512 hex characters and "#") takes about
// lineMs(513) = 268 ms; the wait may sleep in few long stretches yet must still get all of it.
TEST_F(LinkFixture, ABlockReadAtTheLinesPaceSleepsForTheRestOfTheReply) {
  sim.paceWrites();
  sim.paceReplies();
  ASSERT_TRUE(openPort());
  sim.setFlashAt(0x10005, 0x5A);
  const int waitsBefore = sim.waitCount();
  HandControlLink::Block data{};
  ASSERT_EQ(link.ReadBlockData(0x10000, data, true), LinkOutcome::Answered);
  EXPECT_EQ(data[5], 0x5A);
  // 513 reply bytes arrive one line time apart: a few waits, not one for each byte.
  EXPECT_LE(sim.waitCount() - waitsBefore, 30);
  EXPECT_EQ(link.PingHC(), LinkOutcome::Answered) << "a one-byte reply wakes the wait again";
}

TEST_F(LinkFixture, OnAPacedLineTheWaitRestsThroughALongReplyAndEndsWithIt) {
  sim.paceWrites();
  sim.paceReplies();
  ASSERT_TRUE(openPort());
  sim.setFlashAt(0x10105, 0x5A);
  HandControlLink::Block data{};
  // This first read lets the link learn the line's pace, so no rest is taken yet.
  ASSERT_EQ(link.ReadBlockData(0x10000, data, true),
            LinkOutcome::Answered);  // the first shows the line's pace
  EXPECT_EQ(sim.restCount(), 0);
  // The second read of the same length rests once and still ends within lineMs(524) + 2 = 273 + 2
  // = 275 ms, the command and reply line time.
  const int64_t elapsed =
      timed([&] { ASSERT_EQ(link.ReadBlockData(0x10100, data, false), LinkOutcome::Answered); });
  EXPECT_EQ(data[5], 0x5A);
  EXPECT_EQ(sim.restCount(), 1);
  EXPECT_LE(elapsed, lineMs(11 + 513) + 2) << "the rest ends before the reply does";
}

TEST_F(LinkFixture, OnALineThatHandsRepliesOverAtOnceTheWaitNeverRests) {
  // A pseudo-terminal: a block's reply comes in two pieces a millisecond apart.
  ASSERT_TRUE(openPort());
  sim.silence();
  // 256 hex characters, half a block's reply; each reply comes as this half at 50 or 400 ms and
  // the rest with "#" a millisecond later.
  const std::string half(256, 'A');
  for (int64_t at : {50, 400}) {
    host.at(at, [this, half] { sim.injectBytes(half); });
    host.at(at + 1, [this, half] { sim.injectBytes(half + "#"); });
  }
  std::string reply;
  // SendCommand's arguments: the command, the expected reply length, the time-out in ms, the
  // number of attempts and the reply text.
  ASSERT_EQ(link.SendCommand("@@6000001XX", 512, 3000, 1, reply), LinkOutcome::Answered);
  ASSERT_EQ(link.SendCommand("@@6000101XX", 512, 3000, 1, reply), LinkOutcome::Answered);
  EXPECT_EQ(sim.restCount(), 0);
  // Ending before 400 + lineMs(256) = 534 ms shows the second reply was taken when it arrived.
  EXPECT_LT(host.tickCount(), 400 + lineMs(256)) << "the second reply was held for its line time";
}

// Four hex characters, or none, come at 50 ms and the "#" at 60 ms; the short reply is WrongReply
// and is noticed long before the 3000 ms time-out.
TEST(LinkReplies, AReplyThatEndsEarlyIsSeenWhenTheWholeShouldHaveComeNotAtTheTimeOut) {
  struct Case {
    std::string command;
    int replyLength;
    std::string firstBytes;
  };
  // The wait sleeps until the whole reply can be in; it must still look before the time-out.
  const Case cases[] = {{"@@6000001XX", 512, "0102"}, {"@@8000001XX", 2, ""}};
  for (const Case& c : cases) {
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    rig.sim.silence();
    rig.host.at(50, [&] { rig.sim.injectBytes(c.firstBytes); });
    rig.host.at(60, [&] { rig.sim.injectBytes("#"); });
    std::string reply;
    LinkOutcome outcome = LinkOutcome::Answered;
    const int64_t elapsed =
        rig.timed([&] { outcome = rig.link.SendCommand(c.command, c.replyLength, 3000, 1, reply); });
    EXPECT_EQ(outcome, LinkOutcome::WrongReply) << c.command;
    EXPECT_EQ(reply, c.firstBytes);
    EXPECT_LT(elapsed, 1000) << c.command << ": the short reply was taken well before the 3000 ms time-out";
  }
}

TEST_F(LinkFixture, PageSelectOfPage03GoesOutAsElevenBytes) {
  ASSERT_TRUE(openPort());
  EXPECT_EQ(link.selectPage(3), LinkOutcome::Answered);
  // The raw bytes are compared, not the text, so nothing more is sent before or after the 11
  // bytes.
  const std::vector<uint8_t> expected = {0x40, 0x40, 0x31, 0x30, 0x33, 0x58, 0x58, 0x58, 0x58, 0x58, 0x58};
  EXPECT_EQ(std::vector<uint8_t>(sim.sent().begin(), sim.sent().end()), expected);
  // The device's page register shows the selection took effect.
  EXPECT_EQ(sim.pageRegister(), 3);
}

// Every second reply is dropped: the ping is answered and the page select goes out twice, waiting
// 6 + 5000 + 200 = 5206 ms first, within 100 ms more.
TEST_F(LinkFixture, DroppedReplyIsSentAgainAfterTheTimeOut) {
  ASSERT_TRUE(openPort());
  sim.dropReplyEvery(2);
  ASSERT_EQ(link.PingHC(), LinkOutcome::Answered);  // command 1
  const int64_t elapsed = timed([&] { EXPECT_EQ(link.selectPage(5), LinkOutcome::Answered); });
  EXPECT_EQ(timesSent("@@105XXXXXX"), 2);
  EXPECT_GE(elapsed, LinkRig::lineMs(11) + 5000 + kPauses);
  EXPECT_LT(elapsed, LinkRig::lineMs(11) + 5000 + kPauses + 100);
}

// A reply of the wrong length before its "#" fails each attempt at once: three attempts, each at
// least 100 ms apart, all well under one time-out.
TEST(LinkReplies, WrongLengthFailsTheAttemptAtOnce) {
  struct Case {
    const char* name;
    std::function<void(SimulatedHandControl&)> fault;
    std::string command;
    int replyLength;
  };
  const Case cases[] = {
      {"status of 94 characters", [](SimulatedHandControl& s) { s.statusLength(94); }, "@@3XXXXXXXX", 95},
      {"status of 96 characters", [](SimulatedHandControl& s) { s.statusLength(96); }, "@@3XXXXXXXX", 95},
      {"character before a lone #", [](SimulatedHandControl& s) { s.strayBytesBeforeReplies("Z"); },
       "@@100XXXXXX", 0},
  };
  for (const Case& c : cases) {
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    c.fault(rig.sim);
    std::string reply;
    LinkOutcome outcome = LinkOutcome::Answered;
    const int64_t elapsed =
        rig.timed([&] { outcome = rig.link.SendCommand(c.command, c.replyLength, 2000, 3, reply); });
    EXPECT_EQ(outcome, LinkOutcome::WrongReply) << c.name;
    EXPECT_EQ(rig.timesSent(c.command), 3) << c.name;
    EXPECT_LT(elapsed, 1000) << c.name << ": an early # does not wait for the time-out";
    EXPECT_GE(elapsed, 3 * 100) << c.name << ": 100 ms before each re-send";
  }
}

// Without a "#" every one of the three block-sum attempts waits out its 5000 ms, and `sum` keeps
// its -1.
TEST_F(LinkFixture, ReplyWithoutTerminatorWaitsOutEveryAttempt) {
  ASSERT_TRUE(openPort());
  sim.omitTerminator();
  int sum = -1;
  const int64_t elapsed =
      timed([&] { EXPECT_EQ(link.ReadBlockSum(0x20000, sum, false), LinkOutcome::NoReply); });
  EXPECT_EQ(timesSent("@@8000001XX"), 3);
  EXPECT_GE(elapsed, 3 * 5000);
  EXPECT_EQ(sum, -1);
}

TEST_F(LinkFixture, StrayBytesAreFlushedBeforeACommand) {
  ASSERT_TRUE(openPort());
  // Noise with its own "#" sits in the input before the first ping; the ping is still answered, so
  // it was flushed first.
  sim.injectBytes("noise#");
  EXPECT_EQ(link.PingHC(), LinkOutcome::Answered);
  // Bytes after a "#" stay until the next command flushes them.
  sim.injectBytes("#12");
  EXPECT_EQ(link.PingHC(), LinkOutcome::Answered);
  EXPECT_EQ(link.PingHC(), LinkOutcome::Answered);
}

// Each address must go out as a page select and an offset. In every row the page is the address's
// 64 KB page number with its lowest bit flipped, e.g. 0x2A500 gives page 03 and offset A500,
// 0x00000 gives page 01.
TEST(LinkAddresses, ImageAddressMapsToPageAndOffset) {
  struct Case {
    uint32_t address;
    const char* pageSelect;
    const char* blockRead;
    const char* blockSum;
  };
  const Case cases[] = {
      {0x00000, "@@101XXXXXX", "@@6000001XX", "@@8000001XX"},
      {0x10000, "@@100XXXXXX", "@@6000001XX", "@@8000001XX"},
      {0x1FF00, "@@100XXXXXX", "@@6FF0001XX", "@@8FF0001XX"},
      {0x2A500, "@@103XXXXXX", "@@6A50001XX", "@@8A50001XX"},
      {0xE8000, "@@10FXXXXXX", "@@6800001XX", "@@8800001XX"},
      {0xFFF00, "@@10EXXXXXX", "@@6FF0001XX", "@@8FF0001XX"},
  };
  for (const Case& c : cases) {
    LinkRig rig;
    ASSERT_TRUE(rig.openPort());
    int expectedSum = 0;
    HandControlLink::Block expected{};
    for (int i = 0; i < 256; ++i) {
      // The bytes depend on the address, so reading the wrong block would not match; the sum is
      // kept modulo 256 as the device returns it.
      expected[i] = static_cast<uint8_t>(i * 13 + (c.address >> 8));
      rig.sim.setFlashAt(c.address + i, expected[i]);
      expectedSum += expected[i];
    }
    HandControlLink::Block data{};
    int sum = -1;
    EXPECT_EQ(rig.link.ReadBlockData(c.address, data, true), LinkOutcome::Answered) << std::hex << c.address;
    EXPECT_EQ(rig.link.ReadBlockSum(c.address, sum, true), LinkOutcome::Answered) << std::hex << c.address;
    EXPECT_EQ(data, expected) << std::hex << c.address;
    EXPECT_EQ(sum, expectedSum % 256) << std::hex << c.address;
    // Each read and each sum selects its page first, since true is passed for that.
    EXPECT_EQ(rig.loggedCommands(),
              (std::vector<std::string>{c.pageSelect, c.blockRead, c.pageSelect, c.blockSum}))
        << std::hex << c.address;
  }
}

TEST_F(LinkFixture, LowerCaseHexRepliesAreRead) {
  ASSERT_TRUE(openPort());
  sim.lowerCaseHex();
  // Values from 0xA0 upward bring a-f into every hex pair: data[0x5F] = 0xA0 + 0x5F = 0xFF.
  for (int i = 0; i < 256; ++i) sim.setFlashAt(0x10000 + i, static_cast<uint8_t>(0xA0 + i % 0x60));
  HandControlLink::Block data{};
  int sum = -1;
  ASSERT_EQ(link.ReadBlockData(0x10000, data, true), LinkOutcome::Answered);
  ASSERT_EQ(link.ReadBlockSum(0x10000, sum, false), LinkOutcome::Answered);
  EXPECT_EQ(data[0], 0xA0);
  EXPECT_EQ(data[0x5F], 0xFF);
  int expectedSum = 0;
  for (uint8_t byte : data) expectedSum += byte;
  EXPECT_EQ(sum, expectedSum % 256);
}

// A 64 KB image page whose data holds the line's control characters and the terminator.
FirmwareImage runImage() {
  FirmwareImage image;
  const uint8_t awkward[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF, '#', '@'};
  for (uint32_t i = 0; i < 0x10000; ++i) {
    image.set(i, i % 3 == 0 ? awkward[(i / 3) % sizeof awkward] : static_cast<uint8_t>(i * 7 + i / 256));
  }
  return image;
}

// Sends the first 64 KB of `image` as one run of 256 blocks and awaits its "#".
bool programFirstPage(HandControlLink& link, const FirmwareImage& image, std::string& reply) {
  // One run announces 256 blocks from address 0, sends them, and then awaits a single "#" for the
  // whole run.
  if (link.selectPage(HandControlLink::pageOf(0)) != LinkOutcome::Answered ||
      link.sendProgramRun(0, 256) != LinkOutcome::Answered)
    return false;
  for (int block = 0; block < 256; ++block) {
    if (link.SendBlockData(image, 0, block) != LinkOutcome::Answered) return false;
  }
  return link.ReadResponse(5000, reply) == LinkOutcome::Answered;
}

TEST_F(LinkFixture, RunAtLineSpeedIsNotTimedOutWhileItsBytesAreStillOnTheLine) {
  sim.paceWrites();
  sim.paceReplies();
  // The expected run takes at least lineMs(0x10000) = 34134 ms, and the device must send XOFF at
  // least once.
  sim.setBlockProgramUs(30000);  // slower than the line: the hand control must pause us
  ASSERT_TRUE(openPort());
  ASSERT_EQ(link.EraseFlash(), LinkOutcome::Answered);
  const FirmwareImage image = runImage();
  const int64_t start = host.tickCount();
  std::string reply = "old";
  EXPECT_TRUE(programFirstPage(link, image, reply));
  EXPECT_EQ(reply, "");
  EXPECT_GE(host.tickCount() - start, LinkRig::lineMs(0x10000)) << "the run took its time on the line";
  EXPECT_GT(sim.xoffCount(), 0) << "the hand control paused the sender";
  EXPECT_EQ(timesSent("@@2000000XX"), 1) << "256 blocks are announced as 00";
  std::vector<uint8_t> flash, expected;
  for (uint32_t i = 0; i < 0x10000; ++i) {
    flash.push_back(sim.flashAt(i));
    expected.push_back(image.at(i));
  }
  // Every byte of the first 64 KB of flash must equal the image, awkward bytes included.
  EXPECT_TRUE(flash == expected);
}

TEST_F(LinkFixture, OutputHeldBackForAWholeTimeOutEndsTheWait) {
  sim.paceWrites();
  // With output held back, programFirstPage must fail after the 5000 ms time-out, well before the
  // 60 s hang, with bytes still waiting to be written.
  sim.setBlockProgramUs(60'000'000);  // a hand control that hangs on its first block, holding XOFF
  ASSERT_TRUE(openPort());
  const FirmwareImage image = runImage();
  std::string reply;
  const int64_t elapsed = timed([&] { EXPECT_FALSE(programFirstPage(link, image, reply)); });
  EXPECT_GT(sim.bytesToWrite(), 0);
  EXPECT_GE(elapsed, 5000);
  EXPECT_LT(elapsed, 60000);
}

// A port never opened returns Stopped with no virtual time passed and nothing sent.
TEST(LinkPort, ClosedPortFailsWithoutWaiting) {
  LinkRig rig;
  const int64_t elapsed = rig.timed([&] { EXPECT_EQ(rig.link.PingHC(), LinkOutcome::Stopped); });
  EXPECT_EQ(elapsed, 0);
  EXPECT_TRUE(rig.sim.sent().empty());
}

}  // namespace
