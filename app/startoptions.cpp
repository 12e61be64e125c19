/*
 * Decides from the raw arguments whether the window program prints its help or version and ends,
 * or opens its window, and supplies the help text.
 */
#include "app/startoptions.h"

StartAction startActionFor(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments after "--" are not options, so a file named --help placed there still opens the
    // window.
    if (arg == "--") break;
    // The first matching argument decides: for example "-V --help" prints the version.
    if (arg == "-h" || arg == "--help") return StartAction::PrintHelp;
    if (arg == "-V" || arg == "--version") return StartAction::PrintVersion;
  }
  return StartAction::OpenWindow;
}

std::string windowUsageText() {
  return "Usage: Pylorn [OPTIONS] [FILE.bin]\n"
         "Updates the firmware of a telescope mount's hand control over a serial line: a wizard\n"
         "of four pages (welcome, serial port, firmware file, program and verify) and a web\n"
         "updates window for new firmware. A firmware file given as FILE.bin is copied into the\n"
         "program's folder, with its description beside it, and selected on the firmware page.\n"
         "\n"
         "Options:\n"
         "  -h, --help       show this text and end\n"
         "  -V, --version    show the program's version and end\n"
         "\n"
         "pylorn-cli does the same work from a terminal and for scripts (pylorn-cli --help).\n";
}
