#pragma once

#include <string>
#include <vector>

#include "engine/firmwareimage.h"
#include "engine/programstate.h"
#include "platform/prompter.h"

// What the firmware page's description box shows, without widgets. Which files the list offers
// and where a file's description lives are the firmware folder's rules (firmwarefolder/).

// The message the page shows for a load result; empty for a loaded file.
std::string firmwareLoadMessage(LoadFirmwareResult code);
// That message, for the file named `file`, as a message box says it.
PromptMessage firmwareRefused(LoadFirmwareResult code, const std::string& file);

// Whether the firmware loaded into state.FirmwareImage may be programmed: a release the version
// table knows, or one the user accepts when asked ("Warning: Firmware file is not supported ...").
bool releaseAccepted(const ProgramState& state, Prompter& prompter);

// What the description box shows for a selected file: the load message and an empty line when
// the file was refused, then the lines of its companion file when there is one.
std::string firmwareDescription(LoadFirmwareResult code, const std::string& firmwarePath);
