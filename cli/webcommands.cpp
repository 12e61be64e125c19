// The commands that talk to the update server: catalogue and download.
#include "cli/commands.h"
#include "cli/exitcodes.h"

int runCatalogue(CliSession&) { return kExitNoServer; }
int runDownload(CliSession&, const std::string&) { return kExitNoServer; }
