/*
 * Loopback endpoints for network tests. LocalServer forks python3 running testserver.py and takes
 * its port from the first line of the child's output. SilentServer binds and listens but never
 * accepts. ClosedPort binds without listening. Each sets no_proxy before anything else.
 */
#include "support/localserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A TCP socket bound to 127.0.0.1 at a port the system chose; its port in `port`.
int bindLoopback(int& port) {
  // Port 0 lets the system choose one, which getsockname then reads. On failure port is 0 and the
  // descriptor is returned anyway, possibly -1, so callers test fd >= 0.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    port = 0;
    return fd;
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

// A proxy configured on the test machine must not stand between the tests and their servers.
void bypassProxiesForLoopback() { setenv("no_proxy", "127.0.0.1,localhost", 1); }

}  // namespace

LocalServer::LocalServer(const std::string& root) {
  bypassProxiesForLoopback();
  int out[2];
  // O_CLOEXEC keeps the pipe's own ends out of the server, while dup2 gives the child a standard
  // output that stays open across exec.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  const std::string script = std::string(PYLORN_SOURCE_DIR) + "/tests/support/testserver.py";
  m_pid = fork();
  if (m_pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    execlp("python3", "python3", script.c_str(), root.c_str(), static_cast<char*>(nullptr));
    // _exit ends a child whose exec failed without running the parent's atexit handlers or
    // flushing its buffers.
    _exit(127);
  }
  // Closing the parent's write end lets read see end-of-file if the child exits without printing,
  // leaving the line empty.
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // atoi gives 0 for an empty or non-numeric line, so started() is then false.
  m_port = std::atoi(line.c_str());
}

LocalServer::~LocalServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

std::string LocalServer::address() const { return loopback(m_port); }

SilentServer::SilentServer() {
  bypassProxiesForLoopback();
  m_socket = bindLoopback(m_port);
  // The system completes connections into the backlog without accept, so clients connect but never
  // get data.
  if (m_socket >= 0) listen(m_socket, 8);
}

SilentServer::~SilentServer() {
  if (m_socket >= 0) close(m_socket);
}

std::string SilentServer::address() const { return loopback(m_port); }

ClosedPort::ClosedPort() {
  bypassProxiesForLoopback();
  // The socket is bound but not listening, which holds the port so that connections are refused
  // rather than reaching another program.
  m_socket = bindLoopback(m_port);
}

ClosedPort::~ClosedPort() {
  if (m_socket >= 0) close(m_socket);
}

std::string ClosedPort::address() const { return loopback(m_port); }
