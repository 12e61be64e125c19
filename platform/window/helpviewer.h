#pragma once

#include <string>

// Shows `topic` ("Step1.htm" .. "Step4.htm", "WebUpdates.htm") from the help folder installed
// beside the program in the program's help window. A missing topic or folder shows nothing and
// reports nothing.
void ShowHelp(const std::string& topic);

// The help folder: <prefix>/share/pylorn/help for an installed program, otherwise the
// executable's folder + "/help".
std::string helpFolder();

// The full name of `topic` in `folder`, or empty when the topic is not a plain file name there.
std::string helpTopicPath(const std::string& folder, const std::string& topic);

// ShowHelp for a given help folder. The one help window is created on first use and reused; it
// has a Close button, closes on Escape, and stays usable when a modal window asked for it.
void showHelpFrom(const std::string& folder, const std::string& topic);
