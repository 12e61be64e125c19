// The hand control's side of a recorded session, played again byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/hcsim/bootloader.h"
#include "tools/hcsim/replayedhandcontrol.h"

namespace {

using Kind = LineEvent::Kind;

// Feeds `bytes` and gathers what the replay answers.
std::string feed(ReplayedHandControl& replay, const std::string& bytes) {
  // Each byte goes in on its own with 0 as the second argument, and the replies are joined in
  // order, so a reply spread over several calls comes back as one string.
  std::string answered;
  for (const char byte : bytes) answered += replay.receive(static_cast<uint8_t>(byte), 0).reply;
  return answered;
}

// The recorded command "@@100XXXXXX" is split over two Sent events (7 + 4 bytes). The Received
// event at 0 comes before any Sent event and is never answered. The Lost event after the last
// command is what makes the replay hang up.
TEST(Replay, AnswersEachRecordedReplyOnceItsCommandHasArrived) {
  const std::vector<LineEvent> events = {
      {0, Kind::Received, "stray"},  // emptied out unread before the first command
      {1, Kind::Open, "/dev/pts/3"}, {2, Kind::Sent, "@@100XX"},     {3, Kind::Sent, "XXXX"},
      {4, Kind::Received, "#"},      {5, Kind::Sent, "@@3XXXXXXXX"}, {6, Kind::Received, "AB"},
      {7, Kind::Received, "CD#"},    {8, Kind::Sent, "@@5XXXXXXXX"}, {9, Kind::Lost, "end of file"},
  };
  Bootloader listener;
  ReplayedHandControl replay(events, &listener);
  // Only 10 of the 11 recorded bytes have arrived, so the "#" recorded after them is held back
  // until the eleventh byte comes in.
  EXPECT_EQ(feed(replay, "@@100XXXXX"), "") << "a command not yet whole";
  EXPECT_EQ(feed(replay, "X"), "#");
  EXPECT_EQ(feed(replay, "@@3XXXXXXXX"), "ABCD#") << "the pieces a read took, as one reply";
  EXPECT_FALSE(replay.hungUp());
  EXPECT_EQ(feed(replay, "@@5XXXXXXXX"), "");
  EXPECT_TRUE(replay.hungUp()) << "the cable pulled where the line was lost";
  EXPECT_TRUE(replay.finished());
  EXPECT_EQ(replay.divergence(), "");
  // The listener logs the three commands that were fed in, in order, so index 1 is the second one.
  ASSERT_EQ(listener.log().size(), 3u) << "the simulator heard every command";
  EXPECT_EQ(listener.log()[1].text, "@@3XXXXXXXX");
}

// "@@101…" first differs from the recording at zero-based byte 4, where '1' (0x31) came in instead
// of '0' (0x30). From then on the replay answers nothing and never counts as finished.
TEST(Replay, ABytePastTheRecordingEndsIt) {
  ReplayedHandControl replay({{0, Kind::Sent, "@@100XXXXXX"}, {1, Kind::Received, "#"}}, nullptr);
  EXPECT_EQ(feed(replay, "@@101XXXXXX"), "");
  EXPECT_EQ(replay.divergence(), "the program left the recording at sent byte 4: expected 0x30, got 0x31");
  EXPECT_EQ(feed(replay, "@@100XXXXXX"), "") << "nothing is answered from then on";
  EXPECT_FALSE(replay.finished());
}

TEST(Replay, FlowControlBytesAreDataOnlyWhereTheRecordingHasThem) {
  ReplayedHandControl replay({{0, Kind::Sent, std::string("A\x11") + "B"}, {1, Kind::Received, "#"}},
                             nullptr);
  // Before any byte has come in, the next recorded byte is 'A', so the replay does not expect 0x11
  // as data yet.
  EXPECT_FALSE(replay.expectsData()) << "an XOFF from the program's driver here is flow control";
  feed(replay, "A");
  EXPECT_TRUE(replay.expectsData()) << "the recorded block carries 0x11 next";
  EXPECT_EQ(feed(replay,
                 "\x11"
                 "B"),
            "#");
}

}  // namespace
