#pragma once

#include <sys/types.h>

#include <string>

// The test update server (testserver.py) in a child process on 127.0.0.1 at a free port,
// serving the files of `root` under /files/. Stopped when destroyed.
class LocalServer {
 public:
  explicit LocalServer(const std::string& root);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  bool started() const { return m_port > 0; }
  // "127.0.0.1:port", as a server name for OpenHTTP.
  std::string address() const;

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// A loopback port where the system accepts connections but nobody ever answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string address() const;

 private:
  int m_socket = -1;
  int m_port = 0;
};

// A loopback port that is reserved but not listening, so a connection is refused at once.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  std::string address() const;

 private:
  int m_socket = -1;
  int m_port = 0;
};
