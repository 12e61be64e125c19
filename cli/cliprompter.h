#pragma once

#include <map>
#include <string>

#include "platform/prompter.h"

class Console;

// The message boxes of the engine and the web code, on a terminal: each text is printed as the
// box shows it (warnings and errors on standard error), and questions are answered by policy,
// the answer printed after the question:
// - "Found Difference at ... Continue?": Yes, so every difference is listed and counted;
// - "An Error occurred Programming Data at Block: ... Retry Block?": Yes up to the retry limit
//   for that run, then No;
// - "Error Verifying Data at ...": Retry up to the retry limit for that block, then Cancel;
// - "Cancelling Programming at this stage ...": Yes, since only the user's Ctrl+C asks it;
// - "Warning: Firmware file is not supported ...": Yes only when forced (--force);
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

  // "Yes", "No", "OK", "Cancel", "Retry".
  static const char* answerWord(PromptAnswer answer);

 protected:
  PromptAnswer show(const Prompt& prompt) override;

 private:
  // Yes (or Retry) while `text` has been retried fewer than the limit, then No (or Cancel).
  PromptAnswer retryOrGiveUp(const Prompt& prompt);

  Console& m_console;
  int m_retries = 3;
  bool m_force = false;
  int m_errorsShown = 0;
  std::map<std::string, int> m_retried;  // question text -> retries given
};
