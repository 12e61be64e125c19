#include "platform/prompter.h"

void Prompter::noteGiveUp(const std::string& text, int attempts) {
  m_gaveUp = "gave up after " + std::to_string(attempts) + (attempts == 1 ? " attempt: " : " attempts: ") +
             text.substr(0, text.find('\r'));
}

PromptAnswer firstButton(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::OK:
      return PromptAnswer::OK;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel:
      return PromptAnswer::Yes;
    case PromptButtons::RetryCancel:
      return PromptAnswer::Retry;
  }
  return PromptAnswer::OK;
}

PromptAnswer Prompter::ask(const std::string& text, PromptIcon icon, PromptButtons buttons) {
  return ask(text, icon, buttons, firstButton(buttons));
}

PromptAnswer Prompter::ask(const std::string& text, PromptIcon icon, PromptButtons buttons,
                           PromptAnswer defaultButton) {
  return show(Prompt{text, icon, buttons, defaultButton, m_title});
}

PromptAnswer Prompter::askYesOrKeep(const std::string& text, PromptIcon icon, PromptAnswer defaultButton) {
  Prompt prompt{text, icon, PromptButtons::YesNo, defaultButton, m_title};
  prompt.escapeAnswersNo = true;
  return show(prompt);
}

PromptAnswer Prompter::askTitled(const std::string& title, const std::string& text, PromptIcon icon,
                                 PromptButtons buttons) {
  return show(Prompt{text, icon, buttons, firstButton(buttons), title});
}
