#pragma once

#include <QDBusConnection>

#include "platform/desktopnotifier.h"

// Desktop notifications through the notification service of free desktops
// (org.freedesktop.Notifications.Notify), sent without waiting for an answer.
class FreedesktopNotifier : public DesktopNotifier {
 public:
  // Sends to the service on `bus`: the session bus in the program, a private bus in tests.
  explicit FreedesktopNotifier(QDBusConnection bus) : m_bus(std::move(bus)) {}

  void notify(const std::string& summary, const std::string& body) override;

 private:
  QDBusConnection m_bus;
};
