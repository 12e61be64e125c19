#include "cli/cliprompter.h"

#include <string_view>

#include "cli/cliwording.h"
#include "cli/console.h"

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

PromptAnswer refusal(PromptButtons buttons) {
  return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
}

PromptAnswer consent(PromptButtons buttons) {
  return buttons == PromptButtons::RetryCancel ? PromptAnswer::Retry : PromptAnswer::Yes;
}

}  // namespace

CliPrompter::CliPrompter(Console& console, std::string title)
    : Prompter(std::move(title)), m_console(console) {}

const char* CliPrompter::answerWord(PromptAnswer answer) {
  switch (answer) {
    case PromptAnswer::OK:
      return "OK";
    case PromptAnswer::Yes:
      return "Yes";
    case PromptAnswer::No:
      return "No";
    case PromptAnswer::Cancel:
      return "Cancel";
    case PromptAnswer::Retry:
      return "Retry";
  }
  return "";
}

PromptAnswer CliPrompter::decide(const Prompt& prompt) {
  if (prompt.buttons == PromptButtons::OK) return PromptAnswer::OK;
  if (startsWith(prompt.text, "Found Difference at ")) return PromptAnswer::Yes;
  if (startsWith(prompt.text, "Cancelling Programming at this stage")) return PromptAnswer::Yes;
  if (startsWith(prompt.text, "Warning: Firmware file is not supported")) {
    return m_force ? PromptAnswer::Yes : PromptAnswer::No;
  }
  if (startsWith(prompt.text, "An Error occurred Programming Data at Block: ") ||
      startsWith(prompt.text, "Error Verifying Data at ") ||
      startsWith(prompt.text, "Error Reading Data at ")) {
    return retryOrGiveUp(prompt);
  }
  return refusal(prompt.buttons);
}

PromptAnswer CliPrompter::retryOrGiveUp(const Prompt& prompt) {
  int& retried = m_retried[prompt.text];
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
  if (prompt.buttons != PromptButtons::OK) text += std::string(" ") + answerWord(answer);
  if (prompt.icon == PromptIcon::Information || prompt.icon == PromptIcon::None) {
    m_console.info(text);
  } else {
    if (prompt.icon != PromptIcon::Question) ++m_errorsShown;
    m_console.warning(text);
  }
  return answer;
}
