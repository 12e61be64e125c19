#pragma once

#include <functional>
#include <map>

#include "platform/host.h"

// A Host on a virtual clock: sleep() advances time at once, and actions scheduled for a
// moment (a Cancel click at 3 s) run at that moment during a sleep, as the real host handles
// clicks while it waits, or from the first processEvents() once the clock has passed it.
class VirtualHost : public Host {
 public:
  void processEvents() override;
  int64_t tickCount() override { return m_now; }
  void sleep(int ms) override;

  // Runs `action` from the first processEvents() at or after virtual time `ms`.
  void at(int64_t ms, std::function<void()> action);
  // Advances the clock without running scheduled actions.
  void advance(int64_t ms) { m_now += ms; }
  int processEventsCalls() const { return m_processEventsCalls; }

 private:
  void runDueActions();

  int64_t m_now = 0;
  int m_processEventsCalls = 0;
  std::multimap<int64_t, std::function<void()>> m_scheduled;
};
