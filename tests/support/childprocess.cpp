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
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
}

bool ChildProcess::start(const std::vector<std::string>& args, const std::string& outputPath,
                         const std::string& errorPath) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = outputPath.empty() ? "/dev/null" : outputPath;
  const std::string err = errorPath.empty() ? "/dev/null" : errorPath;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!errorPath.empty())
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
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
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m_status;
}

int ChildProcess::stop() {
  signal(SIGTERM);
  return wait();
}

bool waitForFile(const std::string& path, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(path);
}
