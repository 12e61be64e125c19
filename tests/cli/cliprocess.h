#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The pylorn-cli program run as a child process, its standard output and error caught in files
// (so the output is no terminal), for tests that see what a script sees: text and exit code.
class CliProcess {
 public:
  static std::string program() { return std::string(PYLORN_BIN_DIR) + "/pylorn-cli"; }

  // Starts pylorn-cli with `args` in a folder of its own for the caught output.
  explicit CliProcess(const std::vector<std::string>& args)
      : m_folder(std::filesystem::temp_directory_path() /
                 ("pylorn-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++))) {
    std::filesystem::create_directories(m_folder);
    std::vector<std::string> all = {program()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (m_folder / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (m_folder / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~CliProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    std::filesystem::remove_all(m_folder);
  }

  // Waits for the program to end: its exit code, or 128 + the signal that ended it.
  int wait() {
    if (m_pid <= 0) return m_status;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
  }
  // True once `text` shows in the standard output (or error) within `ms` milliseconds.
  bool waitForOutput(const std::string& text, int ms = 20000, bool inErrors = false) const {
    for (int waited = 0; waited < ms; waited += 5) {
      if ((inErrors ? errors() : output()).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void signal(int number) const {
    if (m_pid > 0) ::kill(m_pid, number);
  }

  std::string output() const { return read("out"); }
  std::string errors() const { return read("err"); }

 private:
  static int& counter() {
    static int next = 0;
    return next;
  }
  std::string read(const char* name) const {
    std::ifstream in(m_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path m_folder;
  pid_t m_pid = -1;
  int m_status = -1;
};

// Runs pylorn-cli to its end; the finished process holds the output.
struct CliRun {
  explicit CliRun(const std::vector<std::string>& args) : process(args) { exitCode = process.wait(); }
  CliProcess process;
  int exitCode;
  std::string output() const { return process.output(); }
  std::string errors() const { return process.errors(); }
};
