// Programming: the runs that go out for a set of images, the retry question, the cancel checks,
// the no-response exit, the progress display, and a full-size run at 19 200 baud.
#include <gtest/gtest.h>

#include "engine/progress.h"
#include "programmingfixture.h"

namespace {

// The block number in this text, "0", is also the prompt's only argument; lines are joined with CR
// LF as the prompter receives them.
const char kRetryBlock0[] =
    "An Error occurred Programming Data at Block: 0\r\n\r\nYou may be able to recover by Retrying.\r\n\r\n"
    "Would you like to Retry Block?";
// Answered Yes, this question ends programming with "Programming cancelled by user"; answered No,
// the Cancel button is restored and the runs go on.
const char kCancelQuestion[] =
    "Cancelling Programming at this stage would leave the device in Program mode, "
    "making the firmware unusable until reprogrammed!\r\n\r\n"
    "Are you sure you want to Cancel Programming?";

// Page selects of the write phase: low page then high page of every bank.
const std::vector<std::string> kWritePageSelects = {
    "@@101XXXXXX", "@@100XXXXXX", "@@103XXXXXX", "@@102XXXXXX", "@@105XXXXXX", "@@104XXXXXX",
    "@@107XXXXXX", "@@106XXXXXX", "@@109XXXXXX", "@@108XXXXXX", "@@10BXXXXXX", "@@10AXXXXXX",
    "@@10DXXXXXX", "@@10CXXXXXX", "@@10FXXXXXX", "@@10EXXXXXX"};

using Programming = ProgrammingFixture;

// The page selects before the verify phase's first sum: the write phase's, then the verify
// phase's select of page 01.
std::vector<std::string> writePhaseSelects(const ProgrammingRig& rig) {
  // Stops at the first "@@8", the first sum of the verify phase, so only the selects sent before
  // any comparison are collected.
  std::vector<std::string> found;
  for (const std::string& text : rig.loggedCommands()) {
    if (text.rfind("@@8", 0) == 0) break;
    if (text.rfind("@@1", 0) == 0) found.push_back(text);
  }
  return found;
}

// Each row starts from a blank image on a fresh rig, fills some blocks, programs, and checks the
// runs the simulated hand control logged, the run commands as sent, and how many sums the verify
// phase asked for.
TEST(ProgrammingRuns, RunsSentForATableOfImages) {
  struct Row {
    const char* name;
    std::function<void(ProgrammingRig&)> fill;
    std::vector<ProgramRun> runs;
    std::vector<std::string> commands;  // run commands as sent
    // Stays 384 for every row whose data is only in bank 0 or only in blocks 256–383, and grows by
    // one per filled block of bank 5: 384 + 2 = 386.
    int sums;                           // blocks compared by the verify phase
  };
  // Blocks separated by blank ones go as separate runs. A low-half block b of bank n is on page 2n
  // + 1 at offset b × 256; a high-half block is on page 2n at (b − 256) × 256, so block 384 of
  // bank 5 is page 10, offset 0x8000. The count goes as two hex digits, so 256 blocks are sent as
  // 00 in "@@2000000XX".
  const std::vector<Row> rows = {
      {"only block 255 of bank 0",
       [](ProgrammingRig& t) { t.fill(0, 255, 255); },
       {{1, 0xFF00, 1}},
       {"@@2FF0001XX"},
       384},
      {"a full low half",
       [](ProgrammingRig& t) { t.fill(0, 0, 255); },
       {{1, 0x0000, 256}},
       {"@@2000000XX"},
       384},
      {"blocks 10-12 and 20 of bank 0",
       [](ProgrammingRig& t) {
         t.fill(0, 10, 12);
         t.fill(0, 20, 20);
       },
       {{1, 0x0A00, 3}, {1, 0x1400, 1}},
       {"@@20A0003XX", "@@2140001XX"},
       384},
      {"blocks 384 and 511 of bank 5",
       [](ProgrammingRig& t) {
         t.fill(5, 384, 384);
         t.fill(5, 511, 511);
       },
       {{10, 0x8000, 1}, {10, 0xFF00, 1}},
       {"@@2800001XX", "@@2FF0001XX"},
       386},
      {"data only in blocks 256-383",
       [](ProgrammingRig& t) {
         t.fill(0, 256, 383);
         t.fill(4, 256, 383);
       },
       {},
       {},
       384},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgrammingRig t;
    row.fill(t);
    EXPECT_TRUE(t.Program());
    EXPECT_EQ(t.runs(), row.runs);
    EXPECT_EQ(t.commandsStartingWith("@@2"), row.commands);
    // Exactly one erase is sent, and it is the first command of the job.
    EXPECT_EQ(t.commandsStartingWith("@@5"), std::vector<std::string>{"@@5XXXXXXXX"});
    EXPECT_EQ(t.loggedCommands().front(), "@@5XXXXXXXX");
    // All 16 page selects go out even when a page gets no run (the last row sends none), followed
    // by the verify phase's select of page 01.
    std::vector<std::string> selects = kWritePageSelects;
    selects.push_back("@@101XXXXXX");
    EXPECT_EQ(writePhaseSelects(t), selects);
    EXPECT_EQ(static_cast<int>(t.commandsStartingWith("@@8").size()), row.sums);
    EXPECT_TRUE(t.state.lastVerification.completed());
    EXPECT_TRUE(t.state.lastVerification.differingBlocks.empty()) << "blocks 256-383 are never compared";
    EXPECT_TRUE(t.flashMatchesProgrammedBlocks());
    EXPECT_TRUE(t.prompter.prompts().empty());
    // The erase message comes first, before any run is shown.
    EXPECT_EQ(t.view.texts.front(), "Erasing Flash Memory ... please wait (9 secs) : 0%");
    EXPECT_EQ(t.view.texts.back(), "Programming Complete : 100%");
    EXPECT_EQ(t.view.captions.back(), "HC 100%");
    // ProgramHC clears gProgramming but leaves gVerifying set;
    // StoppedVerifyPhaseReturnsTrueAndTheNextRunVerifiesAgain clears it by hand before programming
    // again.
    EXPECT_FALSE(t.state.flags.gProgramming);
    EXPECT_TRUE(t.state.flags.gVerifying) << "the caller resets it";
  }
}

// The first run, blocks 10–12, goes unacknowledged; answering Yes sends that run again in full,
// and the job then carries on to the run for block 20.
TEST_F(Programming, RetryYesResendsTheWholeRun) {
  fill(0, 10, 12);
  fill(0, 20, 20);
  sim.leaveRunsUnacknowledged(1);
  prompter.answer(PromptAnswer::Yes);
  EXPECT_TRUE(Program());
  ASSERT_EQ(prompter.prompts().size(), 1u);
  EXPECT_EQ(prompter.last().text, kRetryBlock0) << "the block where the search for the run began";
  EXPECT_EQ(prompter.last().icon, PromptIcon::Critical);
  EXPECT_EQ(prompter.last().buttons, PromptButtons::YesNo);
  EXPECT_EQ(prompter.last().title, "Pylorn");
  EXPECT_EQ(prompter.last().kind, PromptKind::RetryRun);
  EXPECT_EQ(prompter.last().arguments, std::vector<std::string>{"0"});
  EXPECT_EQ(runs(), (std::vector<ProgramRun>{{1, 0x0A00, 3}, {1, 0x0A00, 3}, {1, 0x1400, 1}}));
  std::vector<int> blocks;
  // The blocks field counts what the hand control received for each run, so a partial resend would
  // show fewer than 3.
  for (const CommandRecord& record : sim.log()) {
    if (record.isRun()) blocks.push_back(record.blocks);
  }
  EXPECT_EQ(blocks, (std::vector<int>{3, 3, 1})) << "every block of the run went again";
  EXPECT_TRUE(flashMatchesProgrammedBlocks());
}

// Answering No to the retry question ends the job at once: the given-up message follows, Program()
// returns false, and no verify phase runs.
TEST_F(Programming, RetryNoEndsSayingTheHandControlStoppedAndItsFirmwareIsIncomplete) {
  fill(0, 10, 12);
  fill(0, 20, 20);
  sim.leaveRunsUnacknowledged(1);
  prompter.answer(PromptAnswer::No);
  EXPECT_FALSE(Program());
  const std::string ending =
      "The hand control stopped acknowledging the blocks sent to it.\r\n\r\n"
      "Check that it is switched on and that its cable is plugged in, then program it again.\r\n\r\n"
      "The hand control's firmware is incomplete: program it again before you use it.";
  EXPECT_EQ(prompter.texts(), (std::vector<std::string>{kRetryBlock0, ending}));
  EXPECT_EQ(prompter.kinds(), (std::vector<PromptKind>{PromptKind::RetryRun, PromptKind::RunGivenUp}));
  EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
  EXPECT_EQ(prompter.last().buttons, PromptButtons::OK);
  EXPECT_EQ(runs(), (std::vector<ProgramRun>{{1, 0x0A00, 3}}));
  EXPECT_TRUE(commandsStartingWith("@@8").empty()) << "no verify phase";
}

// Each row makes the simulated hand control fall silent at a different point. Block 255 and block
// 400 of bank 0 are on pages 1 and 0, so the image needs two runs with a page select between them.
TEST(ProgrammingFailures, SilentHandControlEndsWithNoResponse) {
  struct Row {
    const char* name;
    std::string silentAfter;  // empty: silent from the start
    int runsSent;
  };
  const std::vector<Row> rows = {
      {"erase unanswered", "", 0},
      {"low page select unanswered", "@@5XXXXXXXX", 0},
      {"high page select unanswered", "@@2FF0001XX", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgrammingRig t;
    t.fill(0, 255, 255);
    t.fill(0, 400, 400);
    // An empty silentAfter silences the hand control before the erase.
    if (row.silentAfter.empty()) {
      t.sim.silence();
    } else {
      t.after(row.silentAfter, [&t] { t.sim.silence(); });
    }
    EXPECT_FALSE(t.Program());
    ASSERT_EQ(t.prompter.prompts().size(), 1u);
    EXPECT_EQ(t.prompter.last().text, "No response from HC");
    EXPECT_EQ(t.prompter.last().kind, PromptKind::NoResponse);
    EXPECT_EQ(t.prompter.last().icon, PromptIcon::Exclamation);
    EXPECT_EQ(t.prompter.last().buttons, PromptButtons::OK);
    // The number of runs logged shows how far the job got before "No response from HC".
    EXPECT_EQ(static_cast<int>(t.runs().size()), row.runsSent);
    EXPECT_TRUE(t.commandsStartingWith("@@8").empty());
  }
}

TEST_F(Programming, ALineLostInTheMiddleOfARunCountsNoBlockAfterTheOneThatFailed) {
  fill(0, 0, 255);  // one run of 64 KB, shown from 0 % to 6 %
  view.onText = [this](const std::string& text) {
    // The cable is pulled at the 2 % redraw, partway through the single 64 KB run.
    if (text == "Programming Hand Control : 2%") sim.pullCable();
  };
  EXPECT_FALSE(Program());
  EXPECT_EQ(view.texts.back(), "Programming Hand Control : 2%") << "the blocks after it never went";
  ASSERT_EQ(prompter.prompts().size(), 1u);
  // The prompt begins with the link-lost message; more text may follow it.
  EXPECT_EQ(prompter.last().text.rfind(HandControlLink::kLinkLostMessage, 0), 0u) << prompter.last().text;
}

// The hook sets the cancel flag right after the first run command is handled, so the flag is seen
// only at the check before the second run.
TEST_F(Programming, CancelRequestIsAskedAtTheNextCheckBetweenRuns) {
  fill(0, 10, 12);
  fill(0, 20, 20);
  // The request arrives while the first run waits for its "#".
  after("@@20A0003XX", [this] { state.flags.gCancelProgram = true; });
  prompter.answer(PromptAnswer::Yes);
  EXPECT_FALSE(Program());
  EXPECT_EQ(prompter.texts(), (std::vector<std::string>{kCancelQuestion, "Programming cancelled by user"}));
  EXPECT_EQ(prompter.kinds(),
            (std::vector<PromptKind>{PromptKind::CancelProgramming, PromptKind::ProgrammingCancelled}));
  EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Critical);
  EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Exclamation);
  EXPECT_EQ(runs(), (std::vector<ProgramRun>{{1, 0x0A00, 3}}))
      << "the run in flight is finished, the next not begun";
}

// Answering No clears the cancel flag, restores the Cancel button once, and lets the second run go
// out.
TEST_F(Programming, DecliningToCancelRestoresTheButtonAndGoesOn) {
  fill(0, 10, 12);
  fill(0, 20, 20);
  after("@@20A0003XX", [this] { state.flags.gCancelProgram = true; });
  prompter.answer(PromptAnswer::No);
  EXPECT_TRUE(Program());
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{kCancelQuestion});
  EXPECT_EQ(view.restores, 1);
  EXPECT_FALSE(state.flags.gCancelProgram);
  EXPECT_EQ(runs(), (std::vector<ProgramRun>{{1, 0x0A00, 3}, {1, 0x1400, 1}}));
  EXPECT_TRUE(flashMatchesProgrammedBlocks());
}

// Blocks 500–511 of bank 7 form one run on page 14 at offset (500 − 256) × 256 = 0xF400 with count
// 12 (0x0C), sent as "@@2F4000CXX"; no cancel check follows it.
TEST_F(Programming, CancelAfterTheLastCheckIsDroppedAndTheVerifyPhaseCanBeStopped) {
  fill(7, 500, 511);
  // The last run of all: no cancel check follows it.
  after("@@2F4000CXX", [this] { state.flags.gCancelProgram = true; });
  EXPECT_TRUE(Program());
  EXPECT_TRUE(prompter.prompts().empty()) << "nothing was left to cancel";
  EXPECT_FALSE(state.flags.gCancelProgram);
  EXPECT_EQ(view.restores, 1) << "the Cancel button works again for the verify phase";
  EXPECT_EQ(view.texts.back(), "Programming Complete : 100%");
  EXPECT_TRUE(flashMatchesProgrammedBlocks());
}

// A difference passed over in the verify phase leaves firmware that must be programmed again:
// the progress never reads "Complete".
TEST_F(Programming, DifferencePassedOverIsNoCompletion) {
  // flipOnWrite(0x100) makes the verify phase find a difference at 0x100; Yes answers its
  // "Continue?" question.
  fill(0, 0, 3);
  sim.flipOnWrite(0x100);
  prompter.answer(PromptAnswer::Yes);  // "Continue?"
  EXPECT_TRUE(Program()) << "the flash has been written";
  EXPECT_EQ(state.lastVerification.differingBlocks, std::vector<uint32_t>{0x100});
  EXPECT_TRUE(state.lastVerification.completed());
  // Every text shown is checked, not only the last, so no redraw along the way may say "Complete".
  for (const std::string& text : view.texts) EXPECT_EQ(text.find("Complete"), std::string::npos) << text;
}

// Stopping the verify phase after its first sum still returns true because the flash has been
// written; the second Program() then verifies in full.
TEST_F(Programming, StoppedVerifyPhaseReturnsTrueAndTheNextRunVerifiesAgain) {
  fill(0, 0, 3);
  after("@@8000001XX", [this] { state.flags.gCancelVerify = true; });
  EXPECT_TRUE(Program()) << "the flash has been written";
  EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Verify cancelled by user"});
  EXPECT_EQ(commandsStartingWith("@@8").size(), 1u);
  EXPECT_NE(view.texts.back(), "Programming Complete : 100%");

  prompter.clear();
  // gVerifying is cleared by hand here, since ProgramHC leaves it set.
  state.flags.gVerifying = false;
  EXPECT_TRUE(Program());
  EXPECT_TRUE(prompter.prompts().empty());
  // The log spans both jobs: the first job's single sum plus the second job's full 384.
  EXPECT_EQ(commandsStartingWith("@@8").size(), 1u + 384u);
  EXPECT_EQ(view.texts.back(), "Programming Complete : 100%");
}

// Writes and replies are paced like a real line and each block takes 20 ms to program, so one
// 256-block run has to be acknowledged without the engine taking the wait for a failure.
TEST_F(Programming, RunOf256BlocksAt19200BaudIsAcknowledgedWithoutAFalseRetry) {
  sim.paceWrites();
  sim.paceReplies();
  sim.setBlockProgramUs(20000);  // slower than the line: the hand control holds us back with XOFF
  fill(0, 0, 255);
  const int64_t elapsed = timed([&] { EXPECT_TRUE(Program()); });
  EXPECT_TRUE(prompter.prompts().empty()) << "no retry question";
  // The run went out once, so no retry was attempted.
  EXPECT_EQ(timesSent("@@2000000XX"), 1);
  EXPECT_GE(elapsed, lineMs(0x10000)) << "the run took its time on the line";
  EXPECT_TRUE(flashMatchesProgrammedBlocks());
}

// The percentage shown follows the bytes that left the port, not those handed to a buffer: at
// every redraw little is still queued (before, a whole run of 64 KB was).
TEST_F(Programming, ProgressNeverCountsBytesStillQueued) {
  // Two runs: bank 0's whole low half and bank 1's blocks 384–511.
  fill(0, 0, 255);
  fill(1, 384, 511);
  sim.paceWrites();
  int mostQueued = 0;
  int redraws = 0;
  view.onText = [&](const std::string& text) {
    if (text.rfind("Programming Hand Control : ", 0) != 0) return;
    ++redraws;
    // bytesToWrite is sampled at each progress redraw, which shows how much was still queued when
    // that percentage was computed.
    mostQueued = std::max(mostQueued, sim.bytesToWrite());
  };
  EXPECT_TRUE(Program());
  EXPECT_GT(redraws, 20);
  // At most the link's short queue and the block being written: 768 bytes of 1 MB is 0.07 %.
  EXPECT_LE(mostQueued, 512 + 256);
}

// With total 200: 1 is 0.5 % and rounds to 0, 3 is 1.5 % and rounds to 2, 5 is 2.5 % and rounds to
// 2, and 7 is 3.5 % and rounds to 4. A total of 0 gives 0 for any value.
TEST(ShowProgress, PercentRoundsHalvesToEven) {
  struct Row {
    uint32_t value;
    int32_t total;
    int percent;
  };
  const std::vector<Row> rows = {{1, 200, 0},
                                 {3, 200, 2},
                                 {5, 200, 2},
                                 {7, 200, 4},
                                 {199, 200, 100},
                                 {0, 0, 0},
                                 {5, 0, 0},
                                 {0x100000, 0x100000, 100},
                                 {0x5EB85, 0x100000, 37}};
  for (const Row& row : rows) {
    EXPECT_EQ(wholePercent(row.value, row.total), row.percent) << row.value << " / " << row.total;
  }
}

// With total 200 the values give 0, 0, 1, 2, 2 and 37 %. The second 2 % is not redrawn, so six
// calls make five texts.
TEST(ShowProgress, RedrawsOnlyWhenTheWholePercentageChanges) {
  VirtualHost host;
  ProgramState state;
  RecordingProgressView view;
  state.progress.gProgressTotal = 200;
  const std::string caption = "Programming Hand Control : ";
  // 0 % redraws each time (nothing shown yet counts); 1.5 % and 2 % are both 2 %.
  for (uint32_t value : {0u, 0u, 2u, 3u, 4u, 74u}) ShowProgress(caption, value, state.progress, view, host);
  EXPECT_EQ(view.texts,
            (std::vector<std::string>{"Programming Hand Control : 0%", "Programming Hand Control : 0%",
                                      "Programming Hand Control : 1%", "Programming Hand Control : 2%",
                                      "Programming Hand Control : 37%"}));
  EXPECT_EQ(view.captions.back(), "HC 37%");
  EXPECT_DOUBLE_EQ(view.fractions.back(), 0.37);
  EXPECT_EQ(state.progress.gLastPercent, 37);
  // processEvents runs on each of the six calls and once more on each of the five redraws.
  EXPECT_EQ(host.processEventsCalls(), 6 + 5) << "events run on every call, and once more per redraw";

  // A new operation name at the same percentage is shown.
  ShowProgress("Programming Complete : ", 74, state.progress, view, host);
  EXPECT_EQ(view.texts.back(), "Programming Complete : 37%");
}

}  // namespace
