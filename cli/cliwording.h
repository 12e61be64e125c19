#pragma once

#include <string>

#include "platform/prompter.h"

// The window's messages speak of its buttons and pages ("click on the Next button", "go back and
// click on Web Updates", "See Help"). A terminal user has none of them: these are the same
// messages in a terminal's words. Everything else is left as it is.
// The table keys on the window's phrases rather than on message ids: it changes wording only,
// never an answer, and the same phrase stands in several messages and in the programming-mode
// instructions, which are no message box. The command line's tests show each rewritten phrase,
// so a window phrase that changes without its row is caught there.
std::string cliWording(std::string text);

// The button a terminal user's question was answered with, as it is printed after the question:
// "Yes", "No", "OK", "Cancel", "Retry".
std::string answerWord(PromptAnswer answer);
