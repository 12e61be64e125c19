#pragma once

#include <string>

// Tells the desktop something worth a glance while the user looks elsewhere: the end of a long
// operation with the screen turned away.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Shows `body` under `summary` in the desktop's notifications, without waiting for them.
  // Where no notification service answers, nothing is shown and nothing else happens.
  virtual void notify(const std::string& summary, const std::string& body) = 0;
};
