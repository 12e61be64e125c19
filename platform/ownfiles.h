#pragma once

#include <string>
#include <string_view>

// The program's own files in its folder, which nothing named from outside (a catalogue entry, a
// program update, a file given on the command line) may replace: both executables (and the
// running one under whatever name it has), the settings file, the version table, the history,
// the unfinished-operation journal, the assigned ports, the trace file, the update scripts, the
// help/ and ports/ folders and the backups ("Backup-*.bin" and their descriptions).

constexpr const char* kJournalFile = "journal.txt";

// What may be written: a firmware download (no own file at all), or the program's own update
// (the executables may be replaced, nothing else).
enum class OwnFileUse { Download, ProgramUpdate };

// What writing `name` into `folder` would replace, in words ("the program's own history.txt",
// "the program's own help folder", "the folder notes"); "" when writing it is harmless. Names compare as the
// file system may compare them: letter case aside (a FAT stick sees no difference), and any name that already
// leads to one of the own files or to a folder is refused too.
std::string ownFileReplacedBy(const std::string& folder, std::string_view name, OwnFileUse use);

// Why an entry is refused: "it would replace the program's own history.txt".
// `replaced` as ownFileReplacedBy() says it.
std::string ownFileRefusal(const std::string& replaced);
