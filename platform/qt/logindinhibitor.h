#pragma once

#include <QDBusConnection>

#include "platform/sleepinhibitor.h"

// The sleep hold of a systemd desktop: an inhibitor lock of the login manager
// (org.freedesktop.login1.Manager.Inhibit, "sleep:idle", blocking), held as the file descriptor
// it hands out and released by closing it.
class LogindInhibitor : public SleepInhibitor {
 public:
  // Talks to the login manager on `bus`: the system bus in the programs, a private bus in tests.
  explicit LogindInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

  [[nodiscard]] SleepLockResult holdAwake(const std::string& why) override;

 private:
  QDBusConnection m_bus;
};
