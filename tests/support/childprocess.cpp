/*
 * Runs test programs as child processes through posix_spawn, with standard output and error sent
 * to files. When PYLORN_EMULATOR is set, the emulator's words go before the first argument under
 * PYLORN_BIN_DIR. m_pid holds the live child. wait() reaps it, stores the result in m_status and
 * sets m_pid to -1, so later calls return the stored status, and the destructor kills and reaps a
 * child that was never waited for.
 */
#include "support/childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

ChildProcess::~ChildProcess() {
  // A pid of zero or less means the child never started, failed to start or was already reaped.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
}

std::string emulatorPrefix() {
  const std::string emulator = PYLORN_EMULATOR;
  return emulator.empty() ? "" : emulator + " ";
}

namespace {

// `args` with the emulator's words before the first of our own programs.
std::vector<std::string> emulated(std::vector<std::string> args) {
  const std::string emulator = PYLORN_EMULATOR;
  if (emulator.empty()) return args;
  const std::string ours = std::string(PYLORN_BIN_DIR) + "/";
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    // rfind(ours, 0) is a prefix test. For example, {"/usr/bin/env", "X=1", "<bin>/hcsim"} with
    // the emulator "qemu-aarch64 -L /x" becomes {"/usr/bin/env", "X=1", "qemu-aarch64", "-L",
    // "/x", "<bin>/hcsim"}.
    if (arg->rfind(ours, 0) != 0) continue;
    std::vector<std::string> words;
    // The emulator is split on single spaces, and empty pieces are skipped, so doubled or trailing
    // spaces add no empty words. The last pass, with at equal to the size, takes the final word.
    for (size_t at = 0, space = 0; at <= emulator.size(); at = space + 1) {
      space = emulator.find(' ', at);
      if (space == std::string::npos) space = emulator.size();
      if (space > at) words.push_back(emulator.substr(at, space - at));
    }
    args.insert(arg, words.begin(), words.end());
    break;
  }
  // posix_spawn does not search PATH: the emulator by its full path.
  if (args[0].find('/') == std::string::npos) {
    for (const char* folder : {"/usr/bin/", "/bin/"}) {
      if (std::filesystem::exists(folder + args[0])) {
        args[0] = folder + args[0];
        break;
      }
    }
  }
  return args;
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& args, const std::string& outputPath,
                         const std::string& errorPath) {
  // argv points into copy, so copy must outlive the posix_spawn call.
  std::vector<std::string> copy = emulated(args);
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = outputPath.empty() ? "/dev/null" : outputPath;
  const std::string err = errorPath.empty() ? "/dev/null" : errorPath;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard output always goes to a file, /dev/null when no path is given, but standard error is
  // redirected only when a path is given and is otherwise shared with the test.
  if (!errorPath.empty())
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // On failure m_pid is reset, so running() is false and wait() returns the stored status.
  if (failed) m_pid = -1;
  return !failed;
}

void ChildProcess::signal(int number) const {
  if (m_pid > 0) ::kill(m_pid, number);
}

int ChildProcess::wait() {
  if (m_pid <= 0) return m_status;
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  // A child ended by SIGTERM (15) gives 143.
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m_status;
}

int ChildProcess::stop() {
  signal(SIGTERM);
  return wait();
}

// The file is checked every 10 ms and once more at the end, so an ms of zero or less still checks
// once.
bool waitForFile(const std::string& path, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(path);
}
