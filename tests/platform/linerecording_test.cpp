// The line recording: its text format read back as written, and the recorder on a port that
// talks to the simulated hand control.
#include "platform/linerecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recordingport.h"
#include "support/scratchfolder.h"
#include "support/virtualhost.h"
#include "tools/hcsim/simulatedhandcontrol.h"

namespace {

using Kind = LineEvent::Kind;

// Each event is written as seconds with six decimals, a marker and its text: timeUs 412 becomes
// "0.000412", 1006930 becomes "1.006930". Sent bytes use ">" and received bytes "<", inside double
// quotes, with a quote, a backslash and control bytes as "\x" and two uppercase hex digits. Open,
// open-failed and lost carry plain text, and close has none.
TEST(LineRecording, EveryEventReadsBackAsWritten) {
  struct Row {
    const char* name;
    LineEvent event;
    const char* line;
  };
  // All 256 byte values; this row has no expected line and is only read back.
  const std::string everyByte = [] {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    return bytes;
  }();
  const std::vector<Row> rows = {
      {"a command", {412, Kind::Sent, "@@100XXXXXX"}, "0.000412 > \"@@100XXXXXX\""},
      {"a reply", {1006930, Kind::Received, "#"}, "1.006930 < \"#\""},
      {"quote, backslash and control bytes",
       {5, Kind::Received, std::string("a\"b\\c\x11\x13\0\xFF", 9)},
       "0.000005 < \"a\\x22b\\x5Cc\\x11\\x13\\x00\\xFF\""},
      {"every byte value", {7, Kind::Sent, everyByte}, nullptr},
      {"opened", {0, Kind::Open, "/dev/ttyUSB0"}, "0.000000 open /dev/ttyUSB0"},
      {"not opened", {10, Kind::OpenFailed, "busy"}, "0.000010 open-failed busy"},
      {"lost", {62000001, Kind::Lost, "end of file"}, "62.000001 lost end of file"},
      {"closed", {3, Kind::Close, ""}, "0.000003 close"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = formatLineEvent(row.event);
    // A row without an expected line checks only that the event survives the round trip.
    if (row.line) {
      EXPECT_EQ(line, row.line);
    }
    LineEvent back;
    ASSERT_TRUE(parseLineEvent(line, back)) << line;
    EXPECT_EQ(back.timeUs, row.event.timeUs);
    EXPECT_EQ(back.kind, row.event.kind);
    EXPECT_EQ(back.text, row.event.text);
  }
}

TEST(LineRecording, LinesThatAreNoEventAreRefused) {
  // Refused: empty and comment lines, a time without six decimals or not a number, a word instead
  // of ">" or "<", missing or unclosed quotes, "\x" with one digit, an unknown escape, and a bare
  // quote inside the text.
  for (const char* line :
       {"", "# a comment", "0.5 > \"#\"", "x.000000 > \"#\"", "0.000001 sent \"#\"", "0.000001 > #",
        "0.000001 > \"#", "0.000001 > \"\\x4\"", "0.000001 > \"\\q00\"", "0.000001 > \"a\"b\""}) {
    LineEvent event;
    EXPECT_FALSE(parseLineEvent(line, event)) << line;
  }
}

// The recorder writes line.rec in a scratch folder while talking to a simulated hand control on a
// virtual host.
class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    device.setPortName("COM1");
    // The port name set on the device is what the open event records.
    ASSERT_TRUE(port.start(folder.path("line.rec")));
  }
  void send(const std::string& bytes) {
    ASSERT_TRUE(port.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())));
  }
  // Reads in up to 100 slices of 10 ms until a '#' arrives or the link is lost; a negative read
  // count appends nothing.
  std::string receive() {
    std::string got;
    for (int slice = 0; slice < 100 && got.find('#') == std::string::npos; ++slice) {
      port.waitReadable(10);
      uint8_t bytes[64];
      const int count = port.read(bytes, sizeof bytes);
      got.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max(count, 0)));
      if (port.linkLost()) break;
    }
    return got;
  }
  std::vector<LineEvent> recorded() const {
    const LineRecording recording = readLineRecording(folder.path("line.rec"));
    EXPECT_EQ(recording.error, "");
    return recording.events;
  }

  ScratchFolder folder{"recorder"};
  VirtualHost host;
  SimulatedHandControl device{host};
  // The clock multiplies the virtual host's tick count by 1000, so advance(250) shows as 250000
  // microseconds between events.
  RecordingPort port{device, [this] { return host.tickCount() * 1000; }};
};

TEST_F(Recorder, WritesEveryByteEachWayAndTheLossWithItsMoment) {
  // The device hangs up after one command, so the second command gets no reply and the link is
  // lost. The expected six events are open, sent, received, sent, lost and close.
  device.hangUpAfterCommands(1);
  ASSERT_TRUE(port.open());
  send("@@100XXXXXX");
  EXPECT_EQ(receive(), "#");
  host.advance(250);
  send("@@3XXXXXXXX");
  receive();
  EXPECT_TRUE(port.linkLost());
  port.close();

  const std::vector<LineEvent> events = recorded();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].kind, Kind::Open);
  EXPECT_EQ(events[0].text, "COM1");
  EXPECT_EQ(events[1].kind, Kind::Sent);
  EXPECT_EQ(events[1].text, "@@100XXXXXX");
  EXPECT_EQ(events[2].kind, Kind::Received);
  EXPECT_EQ(events[2].text, "#");
  EXPECT_EQ(events[3].kind, Kind::Sent);
  EXPECT_EQ(events[3].text, "@@3XXXXXXXX");
  EXPECT_GE(events[3].timeUs - events[2].timeUs, 250000) << "the time passed between them";
  EXPECT_EQ(events[4].kind, Kind::Lost);
  EXPECT_EQ(events[5].kind, Kind::Close);
}

TEST_F(Recorder, APortThatDoesNotOpenIsRecordedWithTheReason) {
  // The refused open is recorded as open-failed with the reason "busy", and nothing else follows.
  device.failOpen(SerialOpenError::Busy);
  EXPECT_FALSE(port.open());
  const std::vector<LineEvent> events = recorded();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::OpenFailed);
  EXPECT_EQ(events[0].text, "busy");
}

// Here the port is built without a clock. A recording file that cannot be started leaves recording
// off, but the port itself still opens.
TEST(RecorderFile, AFileThatCannotBeWrittenIsRefusedAndTheLineStillWorks) {
  VirtualHost host;
  SimulatedHandControl device{host};
  RecordingPort port{device};
  EXPECT_FALSE(port.start("/nonexistent-folder/line.rec"));
  EXPECT_FALSE(port.recording());
  EXPECT_TRUE(port.open());
}

}  // namespace
