/*
 * Starts, runs and checks processes for the self-update with POSIX calls. startDetached forks
 * twice, so the program runs in its own session under a middle process that has already ended. A
 * close-on-exec pipe tells the caller whether exec worked: end of file means it did, an errno
 * value means it did not. runForOutput forks once, reads standard output under a deadline, kills
 * the child on time-out and always reaps it.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/steadyclock.h"

UpdateScriptKind updateScriptKind() { return UpdateScriptKind::Shell; }

std::vector<std::string> scriptCommand(const std::string& scriptPath) { return {"/bin/sh", scriptPath}; }

namespace {

// In the started process: only calls that are safe between fork and exec. Reports errno through
// `report` when the program could not be run.
[[noreturn]] void runDetached(char* const* argv, bool searchPath, const char* folder, int report) {
  ::setsid();
  const int in = ::open("/dev/null", O_RDONLY);
  if (in >= 0) ::dup2(in, STDIN_FILENO);
  int error = 0;
  // An empty folder keeps the inherited working folder; a failed chdir is reported like a failed
  // exec.
  if (folder[0] != '\0' && ::chdir(folder) != 0) {
    error = errno;
  } else {
    if (searchPath)
      ::execvp(argv[0], argv);
    else
      ::execv(argv[0], argv);
    error = errno;
  }
  // exec returns only on failure, so the errno is the pipe's only data; exit code 127 follows.
  [[maybe_unused]] const ssize_t ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

bool startDetached(const std::vector<std::string>& command, const std::string& workingFolder) {
  if (command.empty() || command[0].empty()) return false;
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  // A name without a slash is searched on PATH by execvp; any slash makes it a path for execv.
  const bool searchPath = command[0].find('/') == std::string::npos;

  // The exec closes the pipe, so reading end-of-file means the program is running.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  // The middle process ends at once, so the started one is never left to us to reap.
  const pid_t middle = ::fork();
  if (middle == 0) {
    ::close(report[0]);
    const pid_t started = ::fork();
    if (started == 0) runDetached(argv.data(), searchPath, workingFolder.c_str(), report[1]);
    ::_exit(started < 0 ? 1 : 0);
  }
  ::close(report[1]);
  if (middle < 0) {
    ::close(report[0]);
    return false;
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  // Blocks until the grandchild's exec closes the write end, or until it writes its errno and
  // exits; the middle process's copy is already gone with it.
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // Success needs end of file and a middle exit of 0, which is 1 when the second fork failed.
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeExecutable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // Mode 0640 becomes 0750: an execute bit is added beside each read bit, and the 07777 mask keeps
  // setuid, setgid and sticky bits.
  mode_t mode = info.st_mode & 07777;
  if (mode & S_IRUSR) mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  return ::chmod(path.c_str(), mode) == 0;
}

int currentProcessId() { return static_cast<int>(::getpid()); }

bool runForOutput(const std::vector<std::string>& command, int timeoutMs, std::string& output) {
  output.clear();
  if (command.empty() || command[0].empty()) return false;
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (child < 0) {
    ::close(out[0]);
    return false;
  }
  // Read until the program closes its output or the time is up; a program that hangs is killed.
  constexpr size_t kMostOutput = 4096;
  const int64_t startMs = steadyMilliseconds();
  bool timedOut = false;
  for (;;) {
    const int64_t elapsedMs = steadyMilliseconds() - startMs;
    // The deadline is checked before each poll, so the whole wait stays within timeoutMs; 0 or
    // less times out at once.
    if (elapsedMs >= timeoutMs) {
      timedOut = true;
      break;
    }
    pollfd readable{out[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(timeoutMs - elapsedMs));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[512];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading goes on past the limit to drain the pipe, so the child is not stalled by a full
    // pipe; chunks that start at or above 4096 bytes are dropped.
    if (output.size() < kMostOutput) output.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  if (timedOut) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool processRunning(int pid) {
  // EPERM means the process exists under another user, so it counts as running.
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}
