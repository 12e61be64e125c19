#pragma once

#include <string>
#include <vector>

#include "platform/process.h"
#include "webupdate/catalogue.h"

// The script that finishes a program update once the program has ended: it waits until the old
// files can be replaced, erases each marked file, renames each download ("$" + name) into its
// place, starts the new program and deletes itself. A download that has gone missing stops it
// at once, before anything is renamed or started.

// "WebUpdate.bat" or "WebUpdate.sh".
std::string updateScriptName(UpdateScriptKind kind);

// The batch file for `folder` (paths joined with "\") and the executable's name without
// extension `exeBaseName`: lines ended by CR LF except the last.
std::string updateBatchText(const std::string& folder, const std::string& exeBaseName,
                            const std::vector<ProgramFileEntry>& files);

// The same steps for /bin/sh. Linux lets a running program's file be erased, so the script
// first waits until the process `programPid` has ended; it then checks every download before it
// erases anything. The new program `executableName` is started in the background with no input.
std::string updateShellText(const std::string& folder, const std::string& executableName,
                            const std::vector<ProgramFileEntry>& files, int programPid);

// Writes the script this system runs into `folder` for the files marked Update and returns its
// full path; empty when nothing is marked, a name is not a plain file name or would replace one
// of the program's own files other than its executables (platform/ownfiles.h), or the file could
// not be written. `executableName` is the executable's own file name ("Pylorn", "Pylorn.exe").
std::string WriteUpdateScript(const std::string& folder, const std::string& executableName,
                              const std::vector<ProgramFileEntry>& files, int programPid);
