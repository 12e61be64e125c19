#pragma once

#include <string>

class Prompter;

// Bringing a firmware file from anywhere (the file chooser, the command line, a drop) into the
// program's folder, where the firmware page lists it and the web updates window sees it.

// Texts of the messages it shows.
namespace ImportTexts {
inline constexpr const char* kNotFirmwareName = "Only firmware files (.bin) can be used.";
inline constexpr const char* kOwnFile = "This name belongs to one of the program's own files.";
inline constexpr const char* kNotCopied = "The file could not be copied into the program's folder.";
}  // namespace ImportTexts

// Which firmware file a user means who names `given` when starting the window or pylorn-cli: the
// file as named from the current folder when it is there or the name has a folder in it;
// otherwise, for a bare name, the file of that name in the program's `folder` (where downloads
// and the firmware page's files live) when it is there. A full path either way, since start-up
// changes the current folder; when neither holds the file, the name from the current folder, for
// the firmware checks to report it missing.
std::string firmwareFileMeant(const std::string& given, const std::string& folder);

// The question asked before a file of the same name in the program's folder is replaced.
std::string replaceQuestion(const std::string& name);

// Copies the firmware file `source` into `folder` under its own name, with its description file
// (the same name ending in ".txt") when one stands beside it. The file must pass the firmware
// page's checks (a ".bin" name, the size, the signature) and its name must not stand for one of
// the program's own files; a file of the same name already in the folder is replaced only when
// the user answers Yes. Every refusal is told through `prompter`. Returns the file's name in
// `folder`, ready to be selected; empty when nothing was brought in. A `source` that already is
// that file in `folder` is only named.
[[nodiscard]] std::string bringFirmwareIntoFolder(const std::string& source, const std::string& folder,
                                                  Prompter& prompter);
