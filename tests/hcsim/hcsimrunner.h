#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The hcsim program in a scratch folder, and the far end of its pseudo-terminal opened with
// plain POSIX calls, so these tests depend on nothing but the simulator.
class HcsimRunner {
 public:
  HcsimRunner() {
    m_folder = std::filesystem::temp_directory_path() / ("hcsim-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
  }
  ~HcsimRunner() {
    closeLine();
    stop();
    std::filesystem::remove_all(m_folder);
  }

  static std::string program() { return std::string(PYLORN_BIN_DIR) + "/hcsim"; }
  std::string path(const std::string& name) const { return (m_folder / name).string(); }

  // Runs hcsim with `options` (and its ready file) and waits until its terminal is there.
  bool start(std::vector<std::string> options) {
    std::filesystem::remove(path("ready"));
    std::vector<std::string> args = {program(), "--ready-file", path("ready")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    for (int i = 0; i < 500 && !std::filesystem::exists(path("ready")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream ready(path("ready"));
    return bool(std::getline(ready, m_terminal));
  }

  // SIGTERM, then waits for the exit (and so for the flash dump). Returns the exit status.
  int stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Opens the terminal raw at 19200 baud; with `xonXoff` the tty obeys the device's XOFF/XON.
  bool openLine(const std::string& device, bool xonXoff) {
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (m_fd < 0) return false;
    termios settings{};
    tcgetattr(m_fd, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B19200);
    if (xonXoff) settings.c_iflag |= IXON;
    return tcsetattr(m_fd, TCSANOW, &settings) == 0;
  }
  bool openLine(bool xonXoff = true) { return openLine(m_terminal, xonXoff); }
  void closeLine() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  bool send(const std::string& bytes) { return send(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
  bool send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return false;
      done += size_t(written);
    }
    return true;
  }

  // What arrives up to and including the first "#", or within `timeoutMs`.
  std::string reply(int timeoutMs = 5000) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{m_fd, POLLIN, 0};
      if (::poll(&fd, 1, 10) <= 0) continue;
      char byte;
      if (::read(m_fd, &byte, 1) != 1) break;
      text += byte;
      if (byte == '#') break;
    }
    return text;
  }
  std::string exchange(const std::string& command, int timeoutMs = 5000) {
    send(command);
    return reply(timeoutMs);
  }

  static std::vector<uint8_t> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::ifstream log(path("log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  const std::string& terminal() const { return m_terminal; }

 private:
  std::filesystem::path m_folder;
  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_terminal;
};
