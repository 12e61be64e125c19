#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/childprocess.h"
#include "support/scratchfolder.h"

// The pylorn-cli program run as a child process, its standard output and error caught in files
// (so the output is no terminal), for tests that see what a script sees: text and exit code.
class CliProcess {
 public:
  static std::string program() { return std::string(PYLORN_BIN_DIR) + "/pylorn-cli"; }

  // Starts pylorn-cli with `args`, in a folder of its own for the caught output; `environment`
  // ("NAME=value") is added to the test's own, without any PYLORN_PORT of its own.
  // `runner` comes first when given: a program that runs the rest (setpriv, as another user).
  explicit CliProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                      const std::vector<std::string>& runner = {})
      : m_folder("cli-run") {
    std::vector<std::string> all = runner;
    all.insert(all.end(), {"/usr/bin/env", "-u", "PYLORN_PORT"});
    all.insert(all.end(), environment.begin(), environment.end());
    all.push_back(program());
    all.insert(all.end(), args.begin(), args.end());
    m_process.start(all, m_folder.path("out"), m_folder.path("err"));
  }

  // Waits for the program to end: its exit code, or 128 + the signal that ended it.
  int wait() { return m_process.wait(); }
  // True once `text` shows in the standard output (or error) within `ms` milliseconds.
  bool waitForOutput(const std::string& text, int ms = 20000, bool inErrors = false) const {
    for (int waited = 0; waited < ms; waited += 5) {
      if ((inErrors ? errors() : output()).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void signal(int number) const { m_process.signal(number); }
  // Its process id (env runs the program in its own place).
  pid_t pid() const { return m_process.pid(); }

  std::string output() const { return readFileText(m_folder.path("out")); }
  std::string errors() const { return readFileText(m_folder.path("err")); }

 private:
  ScratchFolder m_folder;
  ChildProcess m_process;
};

// Runs pylorn-cli to its end; the finished process holds the output.
struct CliRun {
  explicit CliRun(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                  const std::vector<std::string>& runner = {})
      : process(args, environment, runner) {
    exitCode = process.wait();
  }
  CliProcess process;
  int exitCode;
  std::string output() const { return process.output(); }
  std::string errors() const { return process.errors(); }
};
