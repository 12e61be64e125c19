#include "diag/tracefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratchfolder.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::tm fixedTime() {
  std::tm time{};
  time.tm_year = 2006 - 1900;
  time.tm_mon = 1;  // February
  time.tm_mday = 3;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  return time;
}

class TraceFileTest : public ::testing::Test {
 protected:
  fs::path tracePath() const { return m_folder / "debugexe.txt"; }

  ScratchFolder m_scratch{"trace"};
  fs::path m_folder = m_scratch.folder();
};

}  // namespace

TEST_F(TraceFileTest, LinesCarryTheTimeStampAndAnEmptyTextStillMakesALine) {
  TraceFile trace(fixedTime);
  trace.OpenDebugLog(m_folder.string());
  trace.SetDebugEnabled(true);
  trace.DebugLog("gURL = http://x/");
  trace.DebugLog("");
  trace.CloseDebugLog();
  EXPECT_EQ(readFile(tracePath()), "20060203090507: gURL = http://x/\r\n20060203090507: \r\n");
}

TEST_F(TraceFileTest, OpeningReplacesTheOldTraceAndStaysEmptyWhileTracingIsOff) {
  { std::ofstream(tracePath()) << "old run"; }
  TraceFile trace(fixedTime);
  trace.OpenDebugLog(m_folder.string());
  EXPECT_FALSE(trace.IsDebugEnabled());
  trace.DebugLog("not written");
  trace.CloseDebugLog();
  ASSERT_TRUE(fs::exists(tracePath()));
  EXPECT_EQ(readFile(tracePath()), "");
}

TEST_F(TraceFileTest, NothingIsWrittenAfterClosing) {
  TraceFile trace(fixedTime);
  trace.OpenDebugLog(m_folder.string());
  trace.SetDebugEnabled(true);
  trace.CloseDebugLog();
  trace.DebugLog("late");
  EXPECT_EQ(readFile(tracePath()), "");
}

TEST(TraceFileStamp, PadsEveryField) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 59;
  time.tm_sec = 58;
  EXPECT_EQ(TraceFile::timeStamp(time), "20261231235958");
}

// pylorn-cli --verbose: every line reaches the echo as it is written, file or no file.
TEST_F(TraceFileTest, TheEchoSeesEveryLineWhetherTheFileIsOnOrNot) {
  TraceFile trace(fixedTime);
  std::vector<std::string> echoed;
  trace.setEcho([&](const std::string& line) { echoed.push_back(line); });
  trace.DebugLog("before any file");
  trace.OpenDebugLog(m_folder.string());
  trace.SetDebugEnabled(true);
  trace.DebugLog("gURL = http://x/");
  trace.CloseDebugLog();
  EXPECT_EQ(echoed, (std::vector<std::string>{"20060203090507: before any file",
                                              "20060203090507: gURL = http://x/"}));
  EXPECT_EQ(readFile(tracePath()), "20060203090507: gURL = http://x/\r\n") << "the file as without the echo";
}
