/*
 * Turns a firmware load result into what the firmware page and its prompts say: a bare message, a
 * refusal prompt that names the file, or the description box's text with the companion file's
 * lines appended. It also decides whether a loaded image may be programmed, and asks the user only
 * when the version table does not know the release.
 */
#include "pages/firmwarelist.h"

#include "engine/identification.h"
#include "firmwarefolder/firmwarefolder.h"
#include "pages/pagetexts.h"
#include "platform/files.h"

// kFirmwareLoaded breaks out to the empty string; firmwareDescription depends on that emptiness to
// leave out the separating blank line.
std::string firmwareLoadMessage(LoadFirmwareResult code) {
  switch (code) {
    case kFirmwareNotFound:
      return "Error: Firmware file not found!";
    case kFirmwareWrongSize:
      return "Error: Firmware file wrong size!";
    case kFirmwareInvalid:
      return "Error: Firmware file invalid!";
    case kFirmwareNotAFile:
      return "Error: Firmware file is not a file (a folder, a named pipe or a device)!";
    case kFirmwareLoaded:
      break;
  }
  return {};
}

PromptMessage firmwareRefused(LoadFirmwareResult code, const std::string& file) {
  return {PromptKind::FirmwareRefused, firmwareLoadMessage(code), {file}};
}

bool releaseAccepted(const ProgramState& state, Prompter& prompter) {
  // A known release returns at once and shows no prompt; for an unknown one, any answer but Yes
  // refuses.
  if (LookupFileVersion(state.FirmwareImage, state.versions).known) return true;
  return prompter.ask({PromptKind::UnsupportedFirmware, PageTexts::kNotSupported}, PromptIcon::Question,
                      PromptButtons::YesNo) == PromptAnswer::Yes;
}

std::string firmwareDescription(LoadFirmwareResult code, const std::string& firmwarePath) {
  std::string description = firmwareLoadMessage(code);
  // The CR LF pair is added only after a message, so a loaded file's description starts directly
  // with its companion file's first line.
  if (!description.empty()) description += "\r\n\r\n";
  const std::string companion = companionFileName(firmwarePath);
  if (FileExists(companion)) description += descriptionFileText(companion);
  return description;
}
