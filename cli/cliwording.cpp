/*
 * Adapts the engine's wording for the terminal: answerWord names an answer, and cliWording swaps
 * each window phrase in kPhrases for the terminal's, leaving other text untouched.
 */
#include "cli/cliwording.h"

#include <utility>

namespace {

// The window's phrase and the terminal's, line breaks included.
constexpr std::pair<const char*, const char*> kPhrases[] = {
    {"'Transmit Data...'  Once it does, click on the\r\nNext button to proceed.",
     "'Transmit Data...'  Once it does, run the\r\ncommand again."},
    {"After exiting Pylorn, turn the scope power off and then back on.",
     "Turn the scope power off and then back on."},
    {"You may want to go back and click on Web Updates to download a more current version.",
     "You may want to run \"pylorn-cli catalogue\" and download a more current version."},
    {"See Help for more details.", "See pylorn-cli(1) for more details."},
};

}  // namespace

std::string answerWord(PromptAnswer answer) {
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
  // Reached only for a value outside the listed enumerators, which gets "".
  return {};
}

std::string cliWording(std::string text) {
  for (const auto& [window, terminal] : kPhrases) {
    const std::string from = window;
    // Every occurrence is replaced, taking the pairs in table order; the search resumes one
    // character past the start of the last replacement.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, from.size(), terminal);
  }
  return text;
}
