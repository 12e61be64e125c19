#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The hcsim program serving a simulated hand control on a real pseudo-terminal, linked as
// ports/COM1 in a fresh folder; stopped (and its flash dumped) on stop() or destruction.
class HcsimProcess {
 public:
  explicit HcsimProcess(const std::string& tag)
      : m_folder(std::filesystem::temp_directory_path() /
                 ("pylorn-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder / "ports");
  }
  ~HcsimProcess() {
    stop();
    std::filesystem::remove_all(m_folder);
  }

  static std::string program() { return std::string(PYLORN_BIN_DIR) + "/hcsim"; }

  // Starts hcsim with `options` besides the link, log and dump; true once its terminal is ready.
  bool start(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {program(), "--link",    port(),   "--ready-file",   path("ready"),
                                     "--log",   path("log"), "--dump", path("flash.bin")};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // hcsim prints its terminal's path; we read the ready file instead.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&m_pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    // hcsim writes the ready file once the terminal and its link exist.
    for (int i = 0; i < 1000 && !std::filesystem::exists(path("ready")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path("ready"));
  }

  // Makes a 1 MB sample firmware image with `csum` and returns its path.
  std::string makeImage(const std::string& csum) {
    const std::string file = path("sample-" + csum + ".bin");
    const std::string command = program() + " --make-image " + file + " --csum " + csum;
    return std::system(command.c_str()) == 0 ? file : std::string();
  }

  // Ends hcsim and waits until it has written its flash dump.
  void stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  std::string folder() const { return m_folder.string(); }
  std::string port() const { return path("ports/COM1"); }
  std::string path(const std::string& name) const { return (m_folder / name).string(); }

  // The commands hcsim logged, in order.
  std::vector<std::string> loggedCommands() const {
    std::vector<std::string> commands;
    std::ifstream log(path("log"));
    const std::string key = "\"command\":\"";
    for (std::string line; std::getline(log, line);) {
      const size_t at = line.find(key);
      if (at != std::string::npos)
        commands.push_back(line.substr(at + key.size(), line.find('"', at + key.size()) - at - key.size()));
    }
    return commands;
  }

  static std::vector<uint8_t> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_folder;
  pid_t m_pid = -1;
};
