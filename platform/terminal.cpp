/*
 * Asks isatty whether standard output is a terminal; only a 1 counts as yes.
 */
#include "platform/terminal.h"

#include <unistd.h>

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
