/*
 * Records each prompt in order and answers from a first-in, first-out queue, using the prompt's
 * default button once the queue is empty.
 */
#include "support/scriptedprompter.h"

std::vector<std::string> ScriptedPrompter::texts() const {
  std::vector<std::string> result;
  for (const Prompt& prompt : m_prompts) result.push_back(prompt.text);
  return result;
}

std::vector<PromptKind> ScriptedPrompter::kinds() const {
  std::vector<PromptKind> result;
  for (const Prompt& prompt : m_prompts) result.push_back(prompt.kind);
  return result;
}

PromptAnswer ScriptedPrompter::show(const Prompt& prompt) {
  m_prompts.push_back(prompt);
  // The hook runs after the prompt is recorded, so last() inside the hook returns this prompt.
  if (m_hook) m_hook(prompt);
  if (m_answers.empty()) return prompt.defaultButton;
  PromptAnswer next = m_answers.front();
  m_answers.pop_front();
  return next;
}
