#pragma once

#include <string>
#include <string_view>

// True when `path` names an existing regular file that may be read: not a folder, a named pipe
// or a device. Never blocks.
bool FileExists(const std::string& path);

// A file-size limit (ulimit -f) then fails a write with EFBIG, told like a full disk, instead of
// ending the program in the middle of a write. Called once at start.
void failWritesPastTheSizeLimit();

// True when something of any kind (a file, a folder, a named pipe, a device) is at `path`.
bool pathExists(const std::string& path);

// Removes the file `path`; true when it is gone (or was never there).
bool removeFile(const std::string& path);

// Makes `folder` the current folder, so that names without a folder are taken from it. False
// when it cannot be entered (the current folder then stays as it was).
bool changeCurrentFolder(const std::string& folder);

// How a write ended: 0 when it worked, otherwise the system's error number (ENOSPC, EROFS ...).
struct [[nodiscard]] FileResult {
  int error = 0;
  bool ok() const { return error == 0; }
  explicit operator bool() const { return ok(); }
};

// The cause of a failed write in words: "the disk is full", "the folder is read-only" ...
std::string fileProblemCause(int error);
// "Could not save NAME: CAUSE." with the file's name without its folder.
std::string couldNotSave(const std::string& path, FileResult result);

// Writes `content` to `path` through a temporary file in the same folder, flushed and synced to
// the disk, then renamed over the old one: the file is whole or as it was. On failure the
// temporary file is gone and the old file untouched.
FileResult writeFileAtomically(const std::string& path, std::string_view content);

// Appends `line` and a line end to `path` (created when missing) in one checked write under a
// lock (so two programs never interleave), flushed to the disk. A line that did not fit whole is
// cut off again, so the file never keeps half a line.
FileResult appendLine(const std::string& path, std::string_view line);

// Cuts off a last line that has no line end (left by a crash in the middle of appendLine). True
// when the file is now whole or missing.
bool cutUnfinishedLine(const std::string& path);

// The reason `folder` cannot take a new file, checked by creating and removing a temporary
// file there (ENOENT, ENOTDIR, EROFS, EACCES ...); ok() when it can.
FileResult checkWritableFolder(const std::string& folder);

// While it lives, no other holder of a FolderLock on the same folder, in this program or
// another, gets past its constructor: for a file of the folder that is read, changed and written
// back whole, so that two programs do not lose each other's change. The lock is on the folder
// itself and leaves no file behind. A folder that cannot be opened is not locked (the write
// that follows then fails and says why).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int m_fd = -1;
};
