/*
 * Answers the engine's prompts by policy. decide picks the answer from the prompt's buttons and
 * kind, retryOrGiveUp keeps a count per failure, and show prints the reworded text with the chosen
 * answer appended.
 */
#include "cli/cliprompter.h"

#include "cli/cliwording.h"
#include "cli/console.h"

namespace {

// No for Yes/No boxes, Cancel for every other button set.
PromptAnswer refusal(PromptButtons buttons) {
  return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
}

// Retry for Retry/Cancel boxes, Yes otherwise.
PromptAnswer consent(PromptButtons buttons) {
  return buttons == PromptButtons::RetryCancel ? PromptAnswer::Retry : PromptAnswer::Yes;
}

}  // namespace

CliPrompter::CliPrompter(Console& console, std::string title)
    : Prompter(std::move(title)), m_console(console) {}

PromptAnswer CliPrompter::decide(const Prompt& prompt) {
  // A box with only OK is acknowledged before its kind is looked at.
  if (prompt.buttons == PromptButtons::OK) return PromptAnswer::OK;
  switch (prompt.kind) {
    case PromptKind::BlockDiffers:
    case PromptKind::CancelProgramming:
      return PromptAnswer::Yes;
    case PromptKind::UnsupportedFirmware:
      return m_force ? PromptAnswer::Yes : PromptAnswer::No;
    case PromptKind::RetryRun:
    case PromptKind::VerifyReadFailed:
    case PromptKind::ReadBackFailed:
      return retryOrGiveUp(prompt);
    default:
      return refusal(prompt.buttons);
  }
}

PromptAnswer CliPrompter::retryOrGiveUp(const Prompt& prompt) {
  // A new key starts at 0. With the limit at 3, the fourth failure of the same run or block gives
  // up and passes 4 (retried + 1); with a limit of 0, the first failure gives up.
  int& retried = m_retried[{prompt.kind, prompt.arguments}];
  if (retried >= m_retries) {
    noteGiveUp(prompt.text, retried + 1);
    return refusal(prompt.buttons);
  }
  ++retried;
  return consent(prompt.buttons);
}

PromptAnswer CliPrompter::show(const Prompt& prompt) {
  const PromptAnswer answer = decide(prompt);
  std::string text = cliWording(prompt.text);
  if (prompt.buttons != PromptButtons::OK) text += ' ' + answerWord(answer);
  if (prompt.icon == PromptIcon::Information || prompt.icon == PromptIcon::None) {
    m_console.info(text);
  } else {
    // Questions are printed as warnings but not counted as errors.
    if (prompt.icon != PromptIcon::Question) ++m_errorsShown;
    m_console.warning(text);
  }
  return answer;
}
