#pragma once

#include <string>

enum class PromptIcon { None, Exclamation, Question, Critical, Information };
enum class PromptButtons { OK, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { OK, Yes, No, Cancel, Retry };

// One message box as the user sees it.
struct Prompt {
  std::string text;
  PromptIcon icon = PromptIcon::None;
  PromptButtons buttons = PromptButtons::OK;
  PromptAnswer defaultButton = PromptAnswer::OK;
  std::string title;
  // A Yes/No question whose No changes nothing: Escape and the close box answer No. Others of
  // Yes and No must be answered (a stray Escape must not give up a half-written run).
  bool escapeAnswersNo = false;
};

// Every message box of the program goes through here. Production shows a QMessageBox; tests
// answer from a script and record what was asked.
class Prompter {
 public:
  // `title` is the caption of every box: the executable's base name.
  explicit Prompter(std::string title) : m_title(std::move(title)) {}
  virtual ~Prompter() = default;

  // Shows `text` and returns the button pressed. The default button is the first one of
  // `buttons` unless given.
  PromptAnswer ask(const std::string& text, PromptIcon icon, PromptButtons buttons = PromptButtons::OK);
  PromptAnswer ask(const std::string& text, PromptIcon icon, PromptButtons buttons,
                   PromptAnswer defaultButton);
  // A Yes/No question that Escape and the close box answer with No, since No leaves
  // everything as it is.
  PromptAnswer askYesOrKeep(const std::string& text, PromptIcon icon, PromptAnswer defaultButton);
  // The same under a title of its own instead of the executable's name.
  PromptAnswer askTitled(const std::string& title, const std::string& text, PromptIcon icon,
                         PromptButtons buttons);

  const std::string& title() const { return m_title; }

  // What an answerer that answers by rule (the command line) last gave up on itself, in words
  // ("gave up after 4 attempts: An Error occurred Programming Data at Block: 0"), so that the
  // outcome never reads as a choice of the user's; "" when it gave up nothing since forgetGiveUp().
  const std::string& gaveUp() const { return m_gaveUp; }
  void forgetGiveUp() { m_gaveUp.clear(); }

 protected:
  virtual PromptAnswer show(const Prompt& prompt) = 0;
  // Records that `text` was refused by rule after `attempts` tries.
  void noteGiveUp(const std::string& text, int attempts);

 private:
  std::string m_title;
  std::string m_gaveUp;
};

// The first button of a button set, which is the default unless another is named.
PromptAnswer firstButton(PromptButtons buttons);
