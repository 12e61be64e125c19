/*
 * Turns an operation result into one summary line, choosing first by kind, then by whether it was
 * clean, whether anything was written, and whether differences were counted.
 */
#include "pages/endnotice.h"

std::string resultLine(const OperationResult& result, const std::string& at) {
  const std::string differ = result.differencesText();
  if (result.kind == OperationResult::Kind::Program) {
    if (result.clean()) return "Programmed and checked at " + at + ".";
    if (!result.written()) return "Stopped at " + at + ": the hand control must be programmed again.";
    if (!differ.empty()) return "Programmed at " + at + ", but " + differ + ": program it again.";
    return "Programmed at " + at + "; the check did not finish: verify it.";
  }
  if (result.clean()) return "Checked at " + at + ": the same as the file.";
  if (!differ.empty()) return "Checked at " + at + ": " + differ + " from the file.";
  return "The check stopped at " + at + " before it was finished.";
}
