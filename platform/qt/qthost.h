#pragma once

#include <QElapsedTimer>

#include "platform/host.h"

// The real Host: Qt's event processing and a monotonic clock.
class QtHost : public Host {
 public:
  QtHost();
  void processEvents() override;
  int64_t tickCount() override;
  void sleep(int ms) override;

 private:
  QElapsedTimer m_clock;
};
