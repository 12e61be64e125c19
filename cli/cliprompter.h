#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/prompter.h"

class Console;

// The message boxes of the engine and the web code, on a terminal: each text is printed as the
// box shows it, in the terminal's words (warnings and errors on standard error), and questions
// are answered by policy, decided by the question's kind alone, the answer printed after it:
// - a block that differs (BlockDiffers): Yes, so every difference is listed and counted;
// - a run not acknowledged (RetryRun), a block not read (VerifyReadFailed, ReadBackFailed):
//   Yes or Retry up to the retry limit for that run or block, then No or Cancel;
// - cancel programming? (CancelProgramming): Yes, since only the user's Ctrl+C asks it;
// - a release the version table does not know (UnsupportedFirmware): Yes only when forced;
// - any other question: No (or Cancel), so nothing unforeseen goes ahead unasked.
class CliPrompter : public Prompter {
 public:
  CliPrompter(Console& console, std::string title);

  // How often the same failure is retried before giving up (3 unless set).
  void setRetries(int retries) { m_retries = retries; }
  // Whether a firmware release the version table does not know is programmed all the same.
  void setForce(bool force) { m_force = force; }
  // Warnings and errors printed so far (texts with the exclamation or critical-stop icon).
  int errorsShown() const { return m_errorsShown; }

  // The policy's answer to `prompt`; counts a retry when it gives one.
  PromptAnswer decide(const Prompt& prompt);

 protected:
  PromptAnswer show(const Prompt& prompt) override;

 private:
  // Yes (or Retry) while the same failure (its kind and arguments) has been retried fewer than
  // the limit, then No (or Cancel).
  PromptAnswer retryOrGiveUp(const Prompt& prompt);

  Console& m_console;
  int m_retries = 3;
  bool m_force = false;
  int m_errorsShown = 0;
  // The retries given to each failure, by kind and arguments (the run or the block).
  std::map<std::pair<PromptKind, std::vector<std::string>>, int> m_retried;
};
