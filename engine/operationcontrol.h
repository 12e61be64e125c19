#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/history.h"
#include "engine/operationreport.h"
#include "engine/verification.h"
#include "platform/sleepinhibitor.h"

class ProgressView;
struct ProgramState;

// What one operation on the hand control did. The program page and the command line present
// it; neither decides on its own what counts as success.
struct OperationResult {
  enum class Kind { Program, FastVerify, FullVerify, ReadBack };

  Kind kind = Kind::Program;
  WriteEnd write = WriteEnd::Written;  // programming only
  VerificationReport comparison;       // the verification, programming's verify phase, or the read
  bool linkLost = false;               // the hand control's line went away during it
  int64_t durationMs = 0;              // from the start of the operation to its end
  std::string gaveUp;                  // what an answerer by rule gave up on (Prompter::gaveUp)
  int stopSignal = 0;                  // a signal (SIGTERM, SIGHUP) stopped it, not the user
  bool recorded = true;                // its history line was written (or no history is kept)

  bool written() const { return kind != Kind::Program || write == WriteEnd::Written; }
  bool comparisonFinished() const { return comparison.completed(); }
  const std::vector<uint32_t>& differingBlocks() const { return comparison.differingBlocks; }
  // How many blocks the comparison found different, as every front end says it: "1 block
  // differs", "3 blocks differ"; "" when none did.
  std::string differencesText() const;
  // The user stopped it: cancelled programming, gave up a run, or stopped the comparison.
  bool stoppedByUser() const;
  // The hand control stopped answering during programming: the erase or a page select went
  // unanswered, or a run was given up after it was not acknowledged. A line or device problem.
  bool handControlWentQuiet() const {
    return kind == Kind::Program && (write == WriteEnd::NoResponse || write == WriteEnd::GaveUpRun);
  }
  // The image is on the hand control (when programming) and a comparison of every selected
  // block found no difference: the only outcome announced as complete or identical.
  bool clean() const { return written() && comparisonFinished() && differingBlocks().empty() && !linkLost; }
};

// Runs programming, verification and reading back for a front end: the flags the frame's Cancel
// reads, the ping before, the status after, the one rule for announcing "Programming Complete"
// and "Contents are Identical", a line in the history (state.folder) for each operation, and
// the machine kept awake while one runs (state.sleepInhibitor). The port must have been opened;
// `state` must outlive it.
class OperationControl {
 public:
  static constexpr const char* kProgrammingComplete =
      "Programming Complete\r\n\r\n"
      "After exiting Pylorn, turn the scope power off and then back on.\r\n"
      "The Hand Control should now be updated and ready to go.\r\n"
      "Check the Hand Control Version using the Utilities menu.";
  static constexpr const char* kContentsIdentical = "Contents are Identical";
  // Why the machine is kept awake, as the desktop shows it.
  static constexpr const char* kSleepHoldReason = "Programming the hand control";

  explicit OperationControl(ProgramState& state) : m_state(state) {}

  // Pings the bootloader, first opening the port again when its line was lost (a replugged
  // adapter; one still unplugged gets "Error Opening COM Port" with the cause), and once more
  // when the ping itself finds the line lost. When the hand control is silent, shows the
  // programming-mode instructions and returns false once they are closed.
  bool handControlAnswers();
  // RefreshHCStatus with the same care for a lost line: the Refresh Status buttons. True when
  // the hand control answered.
  [[nodiscard]] bool askStatus();

  // ProgramHC with gProgramming set for its write phase. Every operation flag is clear after.
  OperationResult program(ProgressView& view);
  // FastVerifyHC or FullVerifyHC with gVerifying set. Every operation flag is clear after.
  OperationResult verify(ProgressView& view, VerifyStrength strength);
  // ReadBackHC into `image` with gVerifying set (so Cancel stops it). Every flag is clear after;
  // clean() when `image` holds the whole firmware.
  OperationResult readBack(ProgressView& view, std::vector<uint8_t>& image);

  // Asks the hand control for its status again. True when it answered.
  bool refreshStatus();

  // Shows the completion notice that `result` earned, if any. True when it was shown.
  bool announce(const OperationResult& result);

  // How the operation ended, in the words the user was told: the history's outcome.
  static std::string outcomeText(const OperationResult& result);

 private:
  // The port is open, or was opened again after its line was lost; otherwise the user has been
  // told why it will not open.
  bool portUsable();
  // What the history needs from before the operation.
  void begin();
  void holdAwake();
  OperationResult finish(OperationResult result);
  // Appends the history line; false, the user told why, when it could not be written.
  bool record(const OperationResult& result);
  // The history record of an operation of `kind`, without its outcome and duration.
  HistoryRecord recordOf(OperationResult::Kind kind) const;
  std::string fileText() const;

  ProgramState& m_state;
  int64_t m_startMs = 0;
  std::string m_handControlBefore;
  std::string m_device;
  std::unique_ptr<SleepLock> m_sleepLock;  // held from begin() to finish()
};
