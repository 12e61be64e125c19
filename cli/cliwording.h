#pragma once

#include <string>

// The window's messages speak of its buttons and pages ("click on the Next button", "go back and
// click on Web Updates", "See Help"). A terminal user has none of them: these are the same
// messages in a terminal's words. Everything else is left as it is.
std::string cliWording(std::string text);
