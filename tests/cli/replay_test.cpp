// Sessions recorded on the line (pylorn-cli --record) played again by hcsim --replay: the program
// must come to the same end as in the recorded session, so a user's recording of a failure
// becomes a test. The recordings in tests/recordings were made against hcsim with its faults;
// PYLORN_RECORD_SESSIONS=1 makes them again (and checks the live sessions against the same rows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cliprocess.h"
#include "engine/history.h"
#include "support/hcsimprocess.h"

namespace {

namespace fs = std::filesystem;

// Three blocks in two runs, one of them carrying the flow-control bytes 0x11 and 0x13 as data,
// and the vectors block with the signature and the release 1234.
std::vector<uint8_t> fewBlockImage() {
  std::vector<uint8_t> image(0x100000, 0xFF);
  for (int i = 0; i < 0x200; ++i) image[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 0x11);
  image[0x100] = 0x11;
  image[0x101] = 0x13;
  image[0xFFE0] = 0x55;
  image[0xFFE1] = 0xAA;
  image[0xFFFE] = 0x34;
  image[0xFFFF] = 0x12;
  return image;
}

struct Session {
  const char* name;
  const char* recording;            // in tests/recordings
  std::vector<std::string> faults;  // hcsim's, for recording it
  int exitCode;
  std::vector<std::string> messages;     // shown on standard output or error
  std::vector<std::string> historyTail;  // hand control, operation, outcome
};

const std::vector<Session>& sessions() {
  static const std::vector<Session> rows = {
      {"a run left unacknowledged once, retried and completed",
       "program-retry.rec",
       {"--unacknowledged-runs", "1"},
       0,
       {"An Error occurred Programming Data at Block: 0", "Would you like to Retry Block? Yes",
        "Programming Complete"},
       {"GT 4.06 CSUM 1234", "program few.bin GT 4.06 CSUM 1234", "Programming Complete"}},
      {"the cable pulled during the runs",
       "lost-link.rec",
       {"--hang-up-after-commands", "5"},
       3,
       {"The connection to the hand control was lost.",
        "The hand control's firmware is incomplete: program it again before you use it."},
       {"GT 4.06 CSUM 1234", "program few.bin GT 4.06 CSUM 1234", "Connection lost"}},
  };
  return rows;
}

class ReplayedSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(CliProcess::program())) << "build the pylorn-cli target first";
    ASSERT_TRUE(fs::exists(HcsimProcess::program())) << "build the hcsim target first";
  }

  // Runs `session` with pylorn-cli on an hcsim started with `options`, recording the line in
  // `recordTo` when given, and checks its end against the row.
  static void runAndCheck(const Session& session, const std::vector<std::string>& options,
                          const std::string& recordTo) {
    HcsimProcess hcsim("replay");
    const std::vector<uint8_t> image = fewBlockImage();
    std::ofstream(hcsim.path("few.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(hcsim.path("Pylorn.ver"), std::ios::binary)
        << "[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n";
    std::vector<std::string> hcsimOptions = {"--erase-ms", "50", "--image", hcsim.path("few.bin")};
    hcsimOptions.insert(hcsimOptions.end(), options.begin(), options.end());
    ASSERT_TRUE(hcsim.start(hcsimOptions));
    std::vector<std::string> args = {"program", "few.bin", "--port", "COM1", "--folder", hcsim.folder()};
    if (!recordTo.empty()) args.insert(args.end(), {"--record", recordTo});
    const CliRun run(args);

    EXPECT_EQ(run.exitCode, session.exitCode) << run.output() << run.errors();
    const std::string shown = run.output() + run.errors();
    for (const std::string& message : session.messages)
      EXPECT_NE(shown.find(message), std::string::npos) << "\"" << message << "\" in\n" << shown;
    const std::vector<std::string> lines = historyLines(hcsim.folder());
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> fields = historyFields(lines.front());
    ASSERT_GE(fields.size(), 5u) << lines.front();
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 2, fields.begin() + 5), session.historyTail)
        << lines.front();
  }

  static std::string recordingPath(const Session& session) {
    return std::string(PYLORN_SOURCE_DIR) + "/tests/recordings/" + session.recording;
  }
};

TEST_F(ReplayedSession, ComesToTheEndTheRecordedSessionCameTo) {
  const bool recordAnew = std::getenv("PYLORN_RECORD_SESSIONS") != nullptr;
  for (const Session& session : sessions()) {
    SCOPED_TRACE(session.name);
    if (recordAnew) runAndCheck(session, session.faults, recordingPath(session));
    ASSERT_TRUE(fs::exists(recordingPath(session)));
    runAndCheck(session, {"--replay", recordingPath(session)}, "");
  }
}

}  // namespace
