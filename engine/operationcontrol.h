#pragma once

#include <cstdint>
#include <vector>

#include "engine/operationreport.h"
#include "engine/verification.h"

class ProgressView;
struct Programmer;

// What one operation on the hand control did. The program page and the command line present
// it; neither decides on its own what counts as success.
struct OperationResult {
  enum class Kind { Program, FastVerify, FullVerify };

  Kind kind = Kind::Program;
  WriteEnd write = WriteEnd::Written;  // programming only
  VerificationReport comparison;       // the verification, or programming's verify phase
  bool linkLost = false;               // the hand control's line went away during it

  bool written() const { return kind != Kind::Program || write == WriteEnd::Written; }
  bool comparisonFinished() const { return comparison.completed(); }
  const std::vector<uint32_t>& differingBlocks() const { return comparison.differingBlocks; }
  // The user stopped it: cancelled programming, gave up a run, or stopped the comparison.
  bool stoppedByUser() const;
  // The image is on the hand control (when programming) and a comparison of every selected
  // block found no difference: the only outcome announced as complete or identical.
  bool clean() const { return written() && comparisonFinished() && differingBlocks().empty() && !linkLost; }
};

// Runs programming and verification for a front end: the flags the frame's Cancel reads, the
// ping before, the status after, and the one rule for announcing "Programming Complete" and
// "Contents are Identical". The port must have been opened; `programmer` must outlive it.
class OperationControl {
 public:
  static constexpr const char* kProgrammingComplete =
      "Programming Complete\r\n\r\n"
      "After exiting Pylorn, turn the scope power off and then back on.\r\n"
      "The Hand Control should now be updated and ready to go.\r\n"
      "Check the Hand Control Version using the Utilities menu.";
  static constexpr const char* kContentsIdentical = "Contents are Identical";

  explicit OperationControl(Programmer& programmer) : m_programmer(programmer) {}

  // Pings the bootloader, first opening the port again when its line was lost (a replugged
  // adapter). When the hand control is silent, shows the programming-mode instructions and
  // returns false once they are closed.
  bool handControlAnswers();

  // ProgramHC with gProgramming set for its write phase. Every operation flag is clear after.
  OperationResult program(ProgressView& view);
  // FastVerifyHC or FullVerifyHC with gVerifying set. Every operation flag is clear after.
  OperationResult verify(ProgressView& view, VerifyStrength strength);

  // Asks the hand control for its status again. True when it answered.
  bool refreshStatus();

  // Shows the completion notice that `result` earned, if any. True when it was shown.
  bool announce(const OperationResult& result);

 private:
  OperationResult finish(OperationResult result);

  Programmer& m_programmer;
};
