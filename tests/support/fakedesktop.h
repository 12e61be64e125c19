#pragma once

#include <string>
#include <vector>

#include "support/childprocess.h"
#include "support/scratchfolder.h"

// The desktop's D-Bus services as tests need them: a login manager that hands out inhibitor
// locks and a notification service, on a private session bus of their own (dbus-run-session),
// logging what clients asked of them. Stopped, with its bus, on stop() or destruction.
class FakeDesktop {
 public:
  struct Options {
    bool loginManager = true;
    bool notifications = true;
    bool refuseInhibit = false;  // the login manager answers Inhibit with an error
  };

  FakeDesktop();
  ~FakeDesktop() { stop(); }

  // True once the services have taken their names on the new bus.
  bool start(const Options& options);
  bool start() { return start(Options()); }
  void stop();

  // The private bus, for QDBusConnection::connectToBus or DBUS_SYSTEM_BUS_ADDRESS.
  const std::string& address() const { return m_address; }
  // The events so far, one line each: "inhibit 1 sleep:idle|Pylorn|why|block", "release 1",
  // "notify Pylorn|summary|body" (CR and LF in the texts written as \r and \n).
  std::vector<std::string> events() const;
  // Waits up to `ms` for an event line equal to `line`; true when it came.
  bool waitForEvent(const std::string& line, int ms = 10000) const;
  // `text` as the log writes it.
  static std::string escaped(const std::string& text);

 private:
  ScratchFolder m_folder;
  ChildProcess m_session;
  std::string m_address;
  int m_servicePid = -1;
};
