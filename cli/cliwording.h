#pragma once

#include <string>

#include "platform/prompter.h"

// The window's messages speak of its buttons and pages ("click on the Next button", "go back and
// click on Web Updates", "See Help"). A terminal user has none of them: these are the same
// messages in a terminal's words. Everything else is left as it is.
std::string cliWording(std::string text);

// The button a terminal user's question was answered with, as it is printed after the question:
// "Yes", "No", "OK", "Cancel", "Retry".
std::string answerWord(PromptAnswer answer);
