#pragma once

#include <QElapsedTimer>

#include "platform/host.h"

// The real Host: Qt's event processing and a monotonic clock.
class QtHost : public Host {
 public:
  QtHost();
  void processEvents() override;
  void processEventsIfDue() override;
  int64_t tickCount() override;
  void sleep(int ms) override;

 private:
  void pass();

  static constexpr int64_t kFrameNs = 16'000'000;
  QElapsedTimer m_clock;
  int64_t m_lastPassNs = -kFrameNs;
};
