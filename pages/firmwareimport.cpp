/*
 * Brings a firmware file from anywhere into the program's folder. bringFirmwareIntoFolder checks
 * the name and loads the file as a firmware image. It then refuses names of the program's own
 * files and asks before replacing an existing file. It writes the checked bytes atomically and
 * copies or removes the description beside it. Each refusal shows a prompt and returns an empty
 * string; success returns the bare file name.
 */
#include "pages/firmwareimport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/firmwareimage.h"
#include "firmwarefolder/firmwarefolder.h"
#include "pages/firmwarelist.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/prompter.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

// Nothing brought in from outside may replace one of the program's own files.
bool belongsToTheProgram(const std::string& folder, const std::string& name) {
  return !ownFileReplacedBy(folder, name, OwnFileUse::Download).empty();
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // False when either file is missing or cannot be examined, so a target that does not yet exist
  // lets the copy go ahead.
  return fs::equivalent(a, b, error);
}

bool copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad() && writeFileAtomically(to, bytes);
}

// The description beside the new file: the one that came with it, or none, so that an old
// description never passes for the new file's.
bool bringDescription(const std::string& source, const std::string& target) {
  const std::string from = companionFileName(source);
  const std::string to = companionFileName(target);
  // With no description beside the source, an existing one at the target is removed; failure to
  // remove is ignored and still counts as success.
  if (FileExists(from)) return copyFile(from, to);
  std::error_code error;
  fs::remove(to, error);
  return true;
}

}  // namespace

std::string firmwareFileMeant(const std::string& given, const std::string& folder) {
  std::error_code error;
  fs::path full = fs::absolute(given, error);
  // When the absolute path cannot be formed, the name is used as given.
  full = error ? fs::path(given) : full.lexically_normal();
  // A name that exists as given or contains '/' is taken as a path; otherwise the folder's copy is
  // preferred, so "hc.bin" missing from the working directory but present in the folder resolves
  // to the folder's file.
  if (fs::exists(given, error) || given.find('/') != std::string::npos) return full.string();
  const fs::path inFolder = fs::path(folder) / given;
  return fs::exists(inFolder, error) ? inFolder.string() : full.string();
}

std::string replaceQuestion(const std::string& name) {
  return "A firmware file named " + name + " is already in the program's folder.\r\n\r\nReplace it?";
}

std::string bringFirmwareIntoFolder(const std::string& source, const std::string& folder,
                                    Prompter& prompter) {
  const std::string name = fs::path(source).filename().string();
  // The size test refuses a bare ".bin".
  if (!endsWithIgnoringCase(name, ".bin") || name.size() <= 4) {
    prompter.ask({PromptKind::NotFirmwareName, ImportTexts::kNotFirmwareName}, PromptIcon::Exclamation);
    return {};
  }
  FirmwareImage image;
  if (const LoadFirmwareResult code = image.LoadFirmwareFile(source); code != kFirmwareLoaded) {
    prompter.ask(firmwareRefused(code, name), PromptIcon::Exclamation);
    return {};
  }
  const std::string target = folder + "/" + name;
  // Importing the folder's own file writes nothing and just returns its name.
  if (sameFile(source, target)) return name;
  if (belongsToTheProgram(folder, name) ||
      belongsToTheProgram(folder, fs::path(companionFileName(name)).filename().string())) {
    prompter.ask({PromptKind::OwnFileName, ImportTexts::kOwnFile}, PromptIcon::Exclamation);
    return {};
  }
  // symlink_status makes even a dangling link at the target count as existing and ask first; the
  // default answer is No.
  if (fs::exists(fs::symlink_status(target)) &&
      prompter.ask({PromptKind::ReplaceFile, replaceQuestion(name), {name}}, PromptIcon::Question,
                   PromptButtons::YesNo, PromptAnswer::No) != PromptAnswer::Yes) {
    return {};
  }
  // The bytes that passed the checks are the ones written, whatever happens to the source meanwhile.
  const std::string_view checked(reinterpret_cast<const char*>(image.data()), FirmwareImage::kSize);
  if (!writeFileAtomically(target, checked) || !bringDescription(source, target)) {
    prompter.ask({PromptKind::FileNotCopied, ImportTexts::kNotCopied}, PromptIcon::Exclamation);
    return {};
  }
  return name;
}
