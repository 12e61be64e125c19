#pragma once

#include <functional>
#include <utility>

#include "platform/linewait.h"

// The line waits of a program without an event loop (the command line): poll() on the port, and
// on a descriptor that becomes readable when the user presses Ctrl+C, so a press ends a long wait
// at once and is handed to `onWake` (which must take it, or the next wait would end at once too).
class PollLineWait : public LineWait {
 public:
  PollLineWait() = default;
  PollLineWait(int wakeFd, std::function<void()> onWake) : m_wakeFd(wakeFd), m_onWake(std::move(onWake)) {}

  bool waitFor(int fd, bool input, bool output, int ms) override;
  void pause(int ms) override { static_cast<void>(waitFor(-1, false, false, ms)); }
  void interrupt() override {}
  void forget(int) override {}

 private:
  int m_wakeFd = -1;
  std::function<void()> m_onWake;
};
