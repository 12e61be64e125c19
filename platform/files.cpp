#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

// The folder part of `path` ("." for a bare name), for the temporary file and the folder sync.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// 0 when every byte went out, else the error number (a short write on a full disk reports the
// ENOSPC of the write that follows it).
int writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    content.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

int errorOr(bool ok, int fallback) { return ok ? 0 : (errno != 0 ? errno : fallback); }

// Creates a new, unused file next to `path`; the name starts with "." so listings skip it.
int createTemporary(const std::string& path, std::string& tempName) {
  const std::string stem = folderOf(path) + "/." + baseOf(path) + ".tmp" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = stem + std::to_string(attempt);
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself durable; a folder that cannot be opened only loses that guarantee.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  // Without O_NONBLOCK, opening a named pipe would wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return isFile;
}

std::string fileProblemCause(int error) {
  switch (error) {
    case 0:
      return "no problem";
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file is larger than this system allows";
    case EROFS:
      return "the folder is on a read-only disk";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOENT:
      return "the folder does not exist";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EISDIR:
      return "it is a folder";
    case EIO:
      return "the disk reported an input/output error";
    default:
      return std::strerror(error);
  }
}

std::string couldNotSave(const std::string& path, FileResult result) {
  return "Could not save " + baseOf(path) + ": " + fileProblemCause(result.error) + ".";
}

bool pathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

FileResult writeFileAtomically(const std::string& path, std::string_view content) {
  if (path.empty()) return {ENOENT};
  std::string tempName;
  const int fd = createTemporary(path, tempName);
  if (fd < 0) return {errorOr(false, EIO)};

  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  int error = writeAll(fd, content);
  if (error == 0 && ::fsync(fd) != 0) error = errorOr(false, EIO);
  if (::close(fd) != 0 && error == 0) error = errorOr(false, EIO);
  if (error == 0 && ::rename(tempName.c_str(), path.c_str()) != 0) error = errorOr(false, EIO);
  if (error != 0) {
    ::unlink(tempName.c_str());
    return {error};
  }
  syncFolder(folderOf(path));
  return {};
}

FileResult appendLine(const std::string& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return {errorOr(false, EIO)};
  // Another program appending at the same moment waits for this line to be whole.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  std::string whole(line);
  whole += '\n';
  int error = writeAll(fd, whole);
  if (error == 0 && ::fsync(fd) != 0) error = errorOr(false, EIO);
  // Half a line would glue the next one to it: the file goes back to its old end.
  if (error != 0 && sized && ::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
  if (::close(fd) != 0 && error == 0) error = errorOr(false, EIO);
  return {error};
}

bool cutUnfinishedLine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  // Back from the end to the last line end; what follows it was never finished.
  off_t keep = ok ? info.st_size : 0;
  char c = '\n';
  while (ok && keep > 0 && ::pread(fd, &c, 1, keep - 1) == 1 && c != '\n') --keep;
  if (ok && keep != info.st_size) ok = ::ftruncate(fd, keep) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

FileResult checkWritableFolder(const std::string& folder) {
  std::string probe;
  const int fd = createTemporary(folder + "/probe", probe);
  if (fd < 0) return {errorOr(false, EACCES)};
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

void failWritesPastTheSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool changeCurrentFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

FolderLock::FolderLock(const std::string& folder)
    : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_fd < 0) return;
  while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor releases the lock
}
