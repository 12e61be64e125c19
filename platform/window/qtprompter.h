#pragma once

#include <functional>
#include <vector>

#include "platform/prompter.h"

class QMessageBox;
class QWidget;

// Shows prompts as modal QMessageBoxes over the active window.
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(std::string title) : Prompter(std::move(title)) {}

  // For a program that ends with nobody to answer (a signal): from now on no box is shown; each
  // prompt goes to `tell` and gets the answer that declines, as closing its box would (No,
  // Cancel, or OK). A box open now is closed with that answer.
  void stopAsking(std::function<void(const Prompt&)> tell);

 protected:
  PromptAnswer show(const Prompt& prompt) override;

 private:
  std::function<void(const Prompt&)> m_tell;  // set once no box is to be shown
  std::vector<QMessageBox*> m_openBoxes;      // innermost last
};
