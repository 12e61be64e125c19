#include "platform/polllinewait.h"

#include <poll.h>

#include <algorithm>

bool PollLineWait::waitFor(int fd, bool input, bool output, int ms) {
  // A negative descriptor is left out by poll(): a pause watches the wake-up alone.
  pollfd watched[2] = {{m_wakeFd, POLLIN, 0}, {fd, 0, 0}};
  if (input) watched[1].events |= POLLIN;
  if (output) watched[1].events |= POLLOUT;
  // Interrupted by a signal, the wait ends early, which its contract allows.
  if (::poll(watched, 2, std::max(ms, 0)) <= 0) return false;
  if ((watched[0].revents & POLLIN) && m_onWake) m_onWake();
  return watched[1].revents != 0;
}
