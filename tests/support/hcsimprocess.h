#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/childprocess.h"
#include "support/scratchfolder.h"

// The hcsim program serving a simulated hand control on a real pseudo-terminal, linked as
// ports/COM1 in a fresh folder; stopped (and its flash dumped) on stop() or destruction.
class HcsimProcess {
 public:
  explicit HcsimProcess(const std::string& tag) : m_folder(tag) {
    std::filesystem::create_directories(m_folder.folder() / "ports");
  }
  ~HcsimProcess() { stop(); }

  static std::string program() { return std::string(PYLORN_BIN_DIR) + "/hcsim"; }

  // Starts hcsim with `options` besides the link, log and dump; true once its terminal is ready.
  bool start(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {program(), "--link",    port(),   "--ready-file",   path("ready"),
                                     "--log",   path("log"), "--dump", path("flash.bin")};
    args.insert(args.end(), options.begin(), options.end());
    // hcsim prints its terminal's path; we wait for the ready file instead, which it writes once
    // the terminal and its link exist (an earlier run's file must not count).
    std::filesystem::remove(path("ready"));
    return m_process.start(args) && waitForFile(path("ready"));
  }

  // Makes a 1 MB sample firmware image with `csum` and returns its path.
  std::string makeImage(const std::string& csum) {
    const std::string file = path("sample-" + csum + ".bin");
    const std::string command = emulatorPrefix() + program() + " --make-image " + file + " --csum " + csum;
    return std::system(command.c_str()) == 0 ? file : std::string();
  }

  // Ends hcsim and waits until it has written its flash dump; its exit status.
  int stop() { return m_process.stop(); }

  std::string folder() const { return m_folder.folder().string(); }
  std::string port() const { return path("ports/COM1"); }
  std::string path(const std::string& name) const { return m_folder.path(name); }
  // The pseudo-terminal hcsim serves, as it announced it.
  std::string terminal() const {
    std::string device;
    std::ifstream ready(path("ready"));
    std::getline(ready, device);
    return device;
  }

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

  static std::vector<uint8_t> readFile(const std::string& file) { return readFileBytes(file); }

 private:
  ScratchFolder m_folder;
  ChildProcess m_process;
};
