/*
 * Starts a Python script of fake D-Bus services inside dbus-run-session, then reads the bus
 * address and the service's pid from the ready file the script writes. It also reads the script's
 * event log back as lines. stop() ends the service process so the session ends its bus on its own,
 * and it falls back to signalling the session when no pid was read.
 */
#include "support/fakedesktop.h"

#include <csignal>
#include <fstream>
#include <thread>

FakeDesktop::FakeDesktop() : m_folder("fakedesktop") {}

bool FakeDesktop::start(const Options& options) {
  // The service list is passed with a trailing comma, for example "login1,notifications," when
  // both options are on.
  std::string services;
  if (options.loginManager) services += "login1,";
  if (options.notifications) services += "notifications,";
  std::vector<std::string> args = {"/usr/bin/dbus-run-session",
                                   "--",
                                   "/usr/bin/python3",  // the Debian one, with its D-Bus modules
                                   std::string(PYLORN_SOURCE_DIR) + "/tests/support/fakedesktop.py",
                                   "--serve",
                                   services,
                                   "--log",
                                   m_folder.path("events"),
                                   "--ready",
                                   m_folder.path("ready")};
  if (options.refuseInhibit) args.emplace_back("--refuse-inhibit");
  // The script's standard error goes to the errors file and its standard output is discarded.
  if (!m_session.start(args, {}, m_folder.path("errors")) || !waitForFile(m_folder.path("ready")))
    return false;
  // The ready file holds the bus address on its first line, followed by the service pid.
  std::ifstream ready(m_folder.path("ready"));
  std::getline(ready, m_address);
  ready >> m_servicePid;
  return !m_address.empty() && m_servicePid > 0;
}

void FakeDesktop::stop() {
  if (!m_session.running()) return;
  // The session ends its bus once the services it runs have ended.
  if (m_servicePid > 0) {
    ::kill(m_servicePid, SIGTERM);
    m_session.wait();
  } else {
    m_session.stop();
  }
  m_servicePid = -1;
}

std::vector<std::string> FakeDesktop::events() const {
  std::vector<std::string> lines;
  std::ifstream log(m_folder.path("events"));
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

bool FakeDesktop::waitForEvent(const std::string& line, int ms) const {
  // The whole log is reread every 10 ms and checked at least once, even when ms is zero.
  for (int waited = 0;; waited += 10) {
    for (const std::string& event : events())
      if (event == line) return true;
    if (waited >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Backslashes are doubled, so a real newline becomes the two characters \n, while a backslash
// followed by n becomes \\n, and the two stay distinct in the log.
std::string FakeDesktop::escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}
