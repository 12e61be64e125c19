#include "support/scriptedprompter.h"

std::vector<std::string> ScriptedPrompter::texts() const {
  std::vector<std::string> result;
  for (const Prompt& prompt : m_prompts) result.push_back(prompt.text);
  return result;
}

PromptAnswer ScriptedPrompter::show(const Prompt& prompt) {
  m_prompts.push_back(prompt);
  if (m_hook) m_hook(prompt);
  if (m_answers.empty()) return prompt.defaultButton;
  PromptAnswer next = m_answers.front();
  m_answers.pop_front();
  return next;
}
