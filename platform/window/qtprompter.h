#pragma once

#include "platform/prompter.h"

class QWidget;

// Shows prompts as modal QMessageBoxes over the active window.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(std::string title) : Prompter(std::move(title)) {}

 protected:
  PromptAnswer show(const Prompt& prompt) override;
};
