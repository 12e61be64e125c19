#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/prompter.h"

// Answers prompts from a script and records every prompt shown, so a test can assert the
// exact text, icon, buttons, default button and title. With the script used up, it answers
// with the prompt's default button.
class ScriptedPrompter : public Prompter {
 public:
  explicit ScriptedPrompter(std::string title = "Pylorn") : Prompter(std::move(title)) {}

  void answer(PromptAnswer next) { m_answers.push_back(next); }
  // Runs while the prompt is "open", before it is answered (e.g. to inspect the widgets).
  void onShow(std::function<void(const Prompt&)> hook) { m_hook = std::move(hook); }

  const std::vector<Prompt>& prompts() const { return m_prompts; }
  std::vector<std::string> texts() const;
  std::vector<PromptKind> kinds() const;
  const Prompt& last() const { return m_prompts.back(); }
  void clear() { m_prompts.clear(); }

 protected:
  PromptAnswer show(const Prompt& prompt) override;

 private:
  std::deque<PromptAnswer> m_answers;
  std::vector<Prompt> m_prompts;
  std::function<void(const Prompt&)> m_hook;
};
