#pragma once

#include <QJsonObject>
#include <string>

#include "cli/clihost.h"
#include "cli/cliprompter.h"
#include "diag/tracefile.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "platform/polllinewait.h"
#include "platform/qt/logindinhibitor.h"
#include "platform/recordingport.h"
#include "platform/termiosport.h"

class Console;

// What one run of pylorn-cli works with: the wizard's program state, read from the program's
// folder as the wizard reads it, the real serial port, clock, Ctrl+C and sleep hold, and the terminal's
// prompter. The programming-mode instructions are printed where the wizard shows their window.
// The commands put what they found into `result`, which --json prints (cli/jsonoutput.h).
struct CliSession {
  // `folder` is the program's folder, as a full path. Runs start-up: the folder becomes the
  // current folder and the settings and the version table are read from it (the trace lines
  // shown as they are written when the console is verbose). The serial line is recorded in
  // `recordFile`, else where the settings' RECORD says; a recording that cannot be written is
  // warned of.
  CliSession(Console& console, std::string folder, const std::string& recordFile = {});

  Console& console;
  std::string folder;
  CliHost host;
  // The line waits in poll(), woken by Ctrl+C too; every byte passes the recorder.
  PollLineWait lineWait;
  TermiosPort serial;
  RecordingPort port;
  CliPrompter prompter;
  HandControlLink link;
  TraceFile trace;
  LogindInhibitor sleepInhibitor;
  ProgramState state;
  QJsonObject result;
};
