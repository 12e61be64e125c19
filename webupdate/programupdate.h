#pragma once

#include <string>
#include <vector>

#include "platform/version.h"
#include "webupdate/catalogue.h"

// The program update check: which of the program's own files the catalogue has newer.

// True for the catalogue's name of the running executable. Where the update runs as a shell
// script: the executable's own file name `ownName` ("Pylorn"), letter case aside. Where it runs
// as a batch file: that name, or any name ending in ".EXE".
bool isProgramExecutable(const std::string& name, const std::string& ownName);

// True for a Windows executable (".EXE") where this program is not one: never offered,
// downloaded or installed.
bool isForeignExecutable(const std::string& name, const std::string& ownName);

// The version "major.minor.revision" of an executable's Stamp; missing parts count as 0.
ProgramVersion stampVersion(const std::string& stamp);

// Marks (Update) each file whose catalogue copy is newer than the one in `folder`, foreign
// executables never: the
// executable when its version is above `running` (major, then minor, then revision, as numbers);
// any other file when it is missing or its Stamp is later, as text, than the file's local
// modification date "yyyy-mm-dd". True when any file is marked.
bool CheckProgramUpdates(std::vector<ProgramFileEntry>& files, const std::string& folder,
                         ProgramVersion running, const std::string& ownName);

// The question that offers the marked files: each on a line as its name, "  v" (executables and
// ".DLL" libraries) or three spaces, and its Stamp.
std::string programUpdateOffer(const std::vector<ProgramFileEntry>& files, const std::string& ownName);
