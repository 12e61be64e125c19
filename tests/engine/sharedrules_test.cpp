// The rules that the window and the command line share: what a request to stop does, and how
// the differences a comparison found are said.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/operationcontrol.h"
#include "engine/operationflags.h"

namespace {

// requestStop sets the cancel flag of whichever operation's flag is set and reports which one it
// was. SIGINT counts like the user's Cancel and leaves stopSignal at 0; the other signals are
// stored in stopSignal.
TEST(CancelRule, TheRequestGoesToTheOperationThatRuns) {
  struct Row {
    const char* name;
    OperationFlags running;
    int signal;  // 0: the user's own Cancel
    StopRequest request;
    bool cancelProgram;
    bool cancelVerify;
    int stopSignal;
  };
  // Each row gives the running flags and a signal, then the expected returned request, both cancel
  // flags and stopSignal.
  const std::vector<Row> rows = {
      {"programming writes", {.gProgramming = true}, 0, StopRequest::Programming, true, false, 0},
      // Programming's verify phase clears gProgramming and sets gVerifying: it is stopped as a
      // verification is.
      {"programming's verify phase", {.gVerifying = true}, 0, StopRequest::Verification, false, true, 0},
      {"a verification or a read-back", {.gVerifying = true}, 0, StopRequest::Verification, false, true, 0},
      {"nothing runs", {}, 0, StopRequest::Nothing, false, false, 0},
      {"Ctrl+C is the user's own Cancel",
       {.gProgramming = true},
       SIGINT,
       StopRequest::Programming,
       true,
       false,
       0},
      {"SIGTERM is kept as the cause",
       {.gProgramming = true},
       SIGTERM,
       StopRequest::Programming,
       true,
       false,
       SIGTERM},
      {"SIGHUP during a verification",
       {.gVerifying = true},
       SIGHUP,
       StopRequest::Verification,
       false,
       true,
       SIGHUP},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OperationFlags flags = row.running;
    EXPECT_EQ(requestStop(flags, row.signal), row.request);
    EXPECT_EQ(flags.gCancelProgram, row.cancelProgram);
    EXPECT_EQ(flags.gCancelVerify, row.cancelVerify);
    EXPECT_EQ(flags.stopSignal, row.stopSignal);
    // requestStop never clears the running flag, whatever the row.
    EXPECT_EQ(flags.gProgramming, row.running.gProgramming) << "the operation itself decides when it ends";
  }
}

TEST(ResultSentence, DifferingBlocksAreCountedInWords) {
  struct Row {
    size_t differing;
    std::string text;
  };
  // Zero differences give no text at all. One block takes the singular verb and every larger count
  // the plural.
  const std::vector<Row> rows = {
      {0, ""}, {1, "1 block differs"}, {2, "2 blocks differ"}, {3072, "3072 blocks differ"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.differing);
    OperationResult result;
    result.comparison.end = VerifyEnd::Completed;
    // Every address is 0x400, because only the number of entries affects the text.
    result.comparison.differingBlocks.assign(row.differing, 0x400);
    EXPECT_EQ(result.differencesText(), row.text);
    // outcomeText is only compared when something differs, since a clean result's outcome text is
    // not the empty differences text.
    if (row.differing > 0) {
      EXPECT_EQ(OperationControl::outcomeText(result), row.text);
    }
  }
}

}  // namespace
