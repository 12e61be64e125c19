#pragma once

// Texts of the pages' message boxes and windows that the command-line front end shows too.
// Plain text, no widgets, so a program without a display can include it.
namespace PageTexts {

inline constexpr const char* kNotSupported =
    "Warning: Firmware file is not supported with this version of the program.\r\n\r\n"
    "You may want to go back and click on Web Updates to download a more current version.\r\n\r\n"
    "Do you wish to proceed anyhow?";
inline constexpr const char* kInstructionsCaption = "Hand Control not in programming mode";
inline constexpr const char* kInstructionsText =
    "Hand Control must be placed into Programming Mode:\r\n"
    "\r\n"
    "Hold down both the Undo and Info keys while\r\n"
    "powering on the telescope.  When the Hand Control\r\n"
    "displays 'Initializing...', release the buttons.\r\n"
    "At this point, the display should show\r\n"
    "'Transmit Data...'  Once it does, click on the\r\n"
    "Next button to proceed.";

}  // namespace PageTexts
