/*
 * Builds the script that finishes a program update and writes it into the program's folder.
 * WriteUpdateScript checks every marked entry, then picks the batch or shell form by
 * updateScriptKind. Both forms quote each path and join it to the folder with exactly one
 * separator. Neither form renames or moves a download into place until every old file is gone.
 */
#include "webupdate/updatescript.h"

#include "platform/files.h"
#include "platform/ownfiles.h"

namespace {

// Only trailing separators are removed, and callers add one back: "/opt/p//" becomes "/opt/p",
// then "/opt/p/".
std::string withoutTrailingSeparators(std::string folder, char separator) {
  while (!folder.empty() && folder.back() == separator) folder.pop_back();
  return folder;
}

// A batch file reads "%" as the start of a variable even between quotes; "%%" is one "%".
std::string batchPath(const std::string& path) {
  std::string escaped;
  for (char c : path) escaped += c == '%' ? std::string("%%") : std::string(1, c);
  return "\"" + escaped + "\"";
}

// Between single quotes the shell takes every character as it is, except the quote itself.
std::string shellPath(const std::string& path) {
  std::string quoted = "'";
  // Each quote ends the quoted run, adds an escaped quote and starts a new run: "it's" becomes
  // 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string updateScriptName(UpdateScriptKind kind) {
  return kind == UpdateScriptKind::Batch ? "WebUpdate.bat" : "WebUpdate.sh";
}

std::string updateBatchText(const std::string& folder, const std::string& exeBaseName,
                            const std::vector<ProgramFileEntry>& files) {
  const std::string d = withoutTrailingSeparators(folder, '\\') + "\\";
  std::vector<std::string> lines = {"@ECHO OFF", ":RETRY"};
  for (const ProgramFileEntry& file : files) {
    if (!file.Update) continue;
    // A missing download jumps to DONE, past every erase, rename and start; there only the script
    // itself is erased.
    lines.push_back("IF NOT EXIST " + batchPath(d + file.TempName) + " GOTO DONE");
    lines.push_back("ERASE " + batchPath(d + file.Name));
    // A file that still exists could not be erased yet, so RETRY runs the whole loop again. The
    // downloads are untouched until then, so they pass their checks again.
    lines.push_back("IF EXIST " + batchPath(d + file.Name) + " GOTO RETRY");
  }
  for (const ProgramFileEntry& file : files) {
    // RENAME takes a bare new name, so the target is given without its folder.
    if (file.Update) lines.push_back("RENAME " + batchPath(d + file.TempName) + " " + batchPath(file.Name));
  }
  const std::string program = batchPath(d + exeBaseName + ".exe");
  // START takes a first quoted argument as the window title, so the quoted program path is given
  // twice: once as the title, once as the command.
  lines.insert(lines.end(), {"CLS", "ECHO Upgrade Complete.",
                             "ECHO If this window remains open when finished, it is safe to close.",
                             "START " + program + " " + program, ":DONE",
                             "ERASE " + batchPath(d + updateScriptName(UpdateScriptKind::Batch))});
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

std::string updateShellText(const std::string& folder, const std::string& executableName,
                            const std::vector<ProgramFileEntry>& files, int programPid) {
  const std::string d = withoutTrailingSeparators(folder, '/') + "/";
  std::string text =
      "#!/bin/sh\n"
      "# Finishes the program update once the program has ended.\n"
      "finish() { rm -f " +
      shellPath(d + updateScriptName(UpdateScriptKind::Shell)) +
      "; exit 0; }\n"
      "while kill -0 " +
      std::to_string(programPid) + " 2>/dev/null; do sleep 1; done\n";
  // Every download is checked before the first old file goes, so a missing one costs nothing.
  for (const ProgramFileEntry& file : files) {
    if (file.Update) text += "[ -e " + shellPath(d + file.TempName) + " ] || finish\n";
  }
  text += "while :; do\n";
  for (const ProgramFileEntry& file : files) {
    if (!file.Update) continue;
    text += "  [ -e " + shellPath(d + file.TempName) + " ] || finish\n";
    text += "  rm -f " + shellPath(d + file.Name) + "\n";
    // A file that rm could not remove sends the loop back to its start after a second. Files
    // already removed make rm -f do nothing on the next pass.
    text += "  if [ -e " + shellPath(d + file.Name) + " ]; then sleep 1; continue; fi\n";
  }
  text += "  break\ndone\n";
  for (const ProgramFileEntry& file : files) {
    if (file.Update) text += "mv -f " + shellPath(d + file.TempName) + " " + shellPath(d + file.Name) + "\n";
  }
  text += "echo 'Upgrade Complete.'\n";
  // The trailing & lets the script go on to finish without waiting for the new program.
  text += shellPath(d + executableName) + " </dev/null &\n";
  text += "finish\n";
  return text;
}

std::string WriteUpdateScript(const std::string& folder, const std::string& executableName,
                              const std::vector<ProgramFileEntry>& files, int programPid) {
  bool any = false;
  for (const ProgramFileEntry& file : files) {
    if (!file.Update) continue;
    // The names reach a command interpreter: only plain file names may.
    if (!isPlainFileName(file.Name) || file.TempName != "$" + file.Name) return {};
    // Only the executables of the program's own files may be replaced.
    if (!ownFileReplacedBy(folder, file.Name, OwnFileUse::ProgramUpdate).empty()) return {};
    any = true;
  }
  // Nothing marked means no script. The executable name reaches the script too, so it must also be
  // a plain file name.
  if (!any || !isPlainFileName(executableName)) return {};

  const UpdateScriptKind kind = updateScriptKind();
  std::string text;
  std::string path;
  if (kind == UpdateScriptKind::Batch) {
    // The batch form wants the name without its extension: "Pylorn.exe" gives "Pylorn", and a name
    // with no dot is used whole. updateBatchText adds ".exe" again.
    const size_t dot = executableName.rfind('.');
    text = updateBatchText(folder, dot == std::string::npos ? executableName : executableName.substr(0, dot),
                           files);
    path = withoutTrailingSeparators(folder, '\\') + "\\" + updateScriptName(kind);
  } else {
    text = updateShellText(folder, executableName, files, programPid);
    path = withoutTrailingSeparators(folder, '/') + "/" + updateScriptName(kind);
  }
  // A failed write returns the same empty string as the rejections above.
  return writeFileAtomically(path, text) ? path : std::string();
}
