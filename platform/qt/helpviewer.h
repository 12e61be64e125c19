#pragma once

#include <string>

// Shows `topic` ("Step1.htm" .. "Step4.htm", "WebUpdates.htm") from the help folder installed
// beside the program in the program's help window. A missing topic or folder shows nothing and
// reports nothing.
void ShowHelp(const std::string& topic);
