/*
 * Builds Prompt values from messages and hands them to the subclass's show(), filling in the box
 * title and the default button. Each ask variant goes through prompt() and then changes at most
 * one field (escape-to-No or the title) before show().
 */
#include "platform/prompter.h"

void Prompter::noteGiveUp(const std::string& text, int attempts) {
  // Keeps the text only up to its first carriage return: 1 and "Timeout\r\nRetry?" give "gave up
  // after 1 attempt: Timeout".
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
  // Reached only for a value outside the enum's named ones.
  return PromptAnswer::OK;
}

Prompt Prompter::prompt(const PromptMessage& message, PromptIcon icon, PromptButtons buttons,
                        PromptAnswer defaultButton) const {
  return Prompt{message.kind, message.text, message.arguments, icon, buttons, defaultButton, m_title};
}

PromptAnswer Prompter::ask(const PromptMessage& message, PromptIcon icon, PromptButtons buttons) {
  return ask(message, icon, buttons, firstButton(buttons));
}

PromptAnswer Prompter::ask(const PromptMessage& message, PromptIcon icon, PromptButtons buttons,
                           PromptAnswer defaultButton) {
  return show(prompt(message, icon, buttons, defaultButton));
}

PromptAnswer Prompter::askYesOrKeep(const PromptMessage& message, PromptIcon icon,
                                    PromptAnswer defaultButton) {
  // No stays the default unless another is passed, and escapeAnswersNo lets Escape and the close
  // box answer No as well.
  Prompt shown = prompt(message, icon, PromptButtons::YesNo, defaultButton);
  shown.escapeAnswersNo = true;
  return show(shown);
}

PromptAnswer Prompter::askTitled(const std::string& title, const PromptMessage& message, PromptIcon icon,
                                 PromptButtons buttons) {
  Prompt shown = prompt(message, icon, buttons, firstButton(buttons));
  shown.title = title;
  return show(shown);
}
