#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the test runs as a child process (the hcsim simulator, the command-line front end),
// with its standard output and error sent to files (or discarded).
class ChildProcess {
 public:
  ChildProcess() = default;
  // Kills a child that is still running and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `args[0]` with `args`; empty output paths mean /dev/null. False when it did not start.
  // In a cross-build the first of our own programs among `args` (args[0], or the program that
  // env or a shell runs) is started through the emulator.
  bool start(const std::vector<std::string>& args, const std::string& outputPath = {},
             const std::string& errorPath = {});
  bool running() const { return m_pid > 0; }
  pid_t pid() const { return m_pid; }
  void signal(int number) const;
  // Waits for the end: the exit code, or 128 + the signal that ended it; -1 when none ran.
  int wait();
  // Sends SIGTERM and waits (hcsim writes its flash dump on SIGTERM).
  int stop();

 private:
  pid_t m_pid = -1;
  int m_status = -1;
};

// The emulator that runs the programs of a cross-build ("qemu-aarch64"), followed by a space;
// "" in a build for the machine itself.
std::string emulatorPrefix();

// True once `path` exists, looking every 10 ms for up to `ms` milliseconds.
bool waitForFile(const std::string& path, int ms = 10000);
