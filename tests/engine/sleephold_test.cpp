// The machine is kept awake while an operation works on the hand control's flash, and let go at
// every ending of it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diag/tracefile.h"
#include "engine/operationcontrol.h"
#include "platform/sleepinhibitor.h"
#include "programmingfixture.h"
#include "support/scratchfolder.h"

namespace {

// Hands out locks that count themselves, or none, as a desktop without a login manager would.
class CountingInhibitor : public SleepInhibitor {
 public:
  // Records every reason asked for, even when it hands out no lock. When unavailable it returns a
  // null lock with an explanation; otherwise a Lock that raises held.
  SleepLockResult holdAwake(const std::string& why) override {
    reasons.push_back(why);
    if (!available) return {nullptr, "no login manager"};
    return {std::make_unique<Lock>(held), {}};
  }

  // The number of locks alive right now. It returns to 0 only when every lock handed out has been
  // destroyed.
  int held = 0;
  bool available = true;
  std::vector<std::string> reasons;

 private:
  // The lock keeps a reference to held, raising it on construction and lowering it on destruction,
  // so the inhibitor must outlive every lock.
  struct Lock : SleepLock {
    explicit Lock(int& count) : count(count) { ++count; }
    ~Lock() override { --count; }
    int& count;
  };
};

class SleepHold : public ProgrammingFixture {
 protected:
  SleepHold() {
    fill(0, 0, 3);
    fill(5, 400, 401);
    // The program state asks this inhibitor for its sleep locks.
    state.sleepInhibitor = &inhibitor;
    // Whether the lock is held whenever the operation shows progress.
    view.onText = [this](const std::string&) {
      // Samples the lock count at every progress text, which is how the test sees the lock during
      // the run.
      heldWhileRunning.push_back(inhibitor.held);
      // std::exchange returns the old flag and sets it, so the row's fault runs at the first
      // progress text only.
      if (fault && !std::exchange(faultDone, true)) fault();
    };
  }

  CountingInhibitor inhibitor;
  std::vector<int> heldWhileRunning;
  std::function<void()> fault;  // once, at the operation's first progress
  bool faultDone = false;
};

TEST_F(SleepHold, HeldWhileAnOperationRunsAndReleasedAtEveryEnding) {
  using Operation = std::function<OperationResult(OperationControl&)>;
  const Operation program = [this](OperationControl& control) { return control.program(view); };
  const Operation fastVerify = [this](OperationControl& c) { return c.verify(view, VerifyStrength::Fast); };
  const Operation fullVerify = [this](OperationControl& c) { return c.verify(view, VerifyStrength::Full); };
  std::vector<uint8_t> read;
  const Operation readBack = [this, &read](OperationControl& control) {
    return control.readBack(view, read);
  };
  struct Row {
    const char* name;
    Operation operation;
    std::function<void()> fault;
    PromptAnswer answer;  // to any question on the way
    bool clean;
  };
  const std::vector<Row> rows = {
      {"programming complete", program, {}, PromptAnswer::Yes, true},
      {"programming cancelled", program, [this] { state.flags.gCancelProgram = true; }, PromptAnswer::Yes,
       false},
      {"programming, the line goes away", program, [this] { sim.hangUpAfterCommands(0); },
       PromptAnswer::Cancel, false},
      {"block sums identical", fastVerify, {}, PromptAnswer::Yes, true},
      {"block sums differ", fastVerify, [this] { sim.corruptBlock(0x0000); }, PromptAnswer::Yes, false},
      {"full verification stopped", fullVerify, [this] { state.flags.gCancelVerify = true; },
       PromptAnswer::Yes, false},
      {"read back whole", readBack, {}, PromptAnswer::Yes, true},
      {"read back, the line goes away", readBack, [this] { sim.hangUpAfterCommands(0); },
       PromptAnswer::Cancel, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A row that hung up the line leaves it dead, so each row starts from a healthy one.
    ASSERT_TRUE(healthyLine());
    state.flags = {};
    // Earlier rows program, corrupt or cancel mid-way, so the simulator's flash is reset to the
    // image every time.
    flashTheImage();
    inhibitor.reasons.clear();
    heldWhileRunning.clear();
    fault = row.fault;
    faultDone = false;
    // Four answers are queued so that any question on the way gets the row's answer.
    for (int i = 0; i < 4; ++i) prompter.answer(row.answer);
    OperationControl control(state);

    const OperationResult result = row.operation(control);

    EXPECT_EQ(result.clean(), row.clean);
    // Each of the operations asks exactly once, with the same reason text, whether it programs,
    // verifies or reads.
    EXPECT_EQ(inhibitor.reasons, std::vector<std::string>{"Programming the hand control"});
    ASSERT_FALSE(heldWhileRunning.empty());
    // Every sample must be exactly 1: the lock was held at every progress shown, and never more
    // than one lock at a time.
    EXPECT_EQ(std::count(heldWhileRunning.begin(), heldWhileRunning.end(), 1),
              static_cast<std::ptrdiff_t>(heldWhileRunning.size()))
        << "held at every progress shown";
    // The lock is released whether the operation completed, was cancelled, lost the line or found
    // differences.
    EXPECT_EQ(inhibitor.held, 0) << "released at the end";
  }
}

TEST_F(SleepHold, WithoutALoginManagerTheRunGoesOnAndTheTraceSaysSo) {
  ScratchFolder folder("sleephold");
  TraceFile trace;
  trace.OpenDebugLog(folder.folder().string());
  trace.SetDebugEnabled(true);
  state.trace = &trace;
  // The inhibitor now returns no lock, together with the reason text the trace line must carry.
  inhibitor.available = false;
  flashTheImage();

  const OperationResult result = OperationControl(state).verify(view, VerifyStrength::Fast);
  trace.CloseDebugLog();

  EXPECT_TRUE(result.clean());
  // The failure to hold sleep off is only traced, with a CRLF line ending, and the verification
  // still ends clean.
  EXPECT_NE(readFileText(folder.path("debugexe.txt")).find(": Sleep not held off: no login manager\r\n"),
            std::string::npos)
      << readFileText(folder.path("debugexe.txt"));
}

}  // namespace
