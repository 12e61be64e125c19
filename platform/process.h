#pragma once

#include <string>
#include <vector>

// Processes and the command interpreter, as the program's self-update needs them.

// The kind of script this system's command interpreter runs: a batch file ("WebUpdate.bat",
// lines ended by CR LF, paths with "\") or a shell script ("WebUpdate.sh" run by /bin/sh).
enum class UpdateScriptKind { Batch, Shell };
UpdateScriptKind updateScriptKind();

// The command line that runs the script file `scriptPath` through the command interpreter.
std::vector<std::string> scriptCommand(const std::string& scriptPath);

// Starts `command` (program, then its arguments) in `workingFolder` as a process of its own
// session that outlives the caller, with no input, and does not wait for it. True once the
// program is running; false when it could not be started.
bool startDetached(const std::vector<std::string>& command, const std::string& workingFolder);

// Runs the program `command[0]` (a path) with its arguments and no input, and waits at most
// `timeoutMs` for it to end. True when it ended by itself with exit code 0; `output` holds the
// start of what it wrote to standard output (up to 4 KB). A program still running at the
// time-out is killed and counts as failed.
bool runForOutput(const std::vector<std::string>& command, int timeoutMs, std::string& output);

// Lets everyone who may read `path` run it. False when the file's mode cannot be changed.
bool makeExecutable(const std::string& path);

// The running program's process id.
int currentProcessId();

// True when a process `pid` runs (one of another user included).
bool processRunning(int pid);
