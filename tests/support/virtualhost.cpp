#include "support/virtualhost.h"

void VirtualHost::processEvents() {
  ++m_processEventsCalls;
  while (!m_scheduled.empty() && m_scheduled.begin()->first <= m_now) {
    auto action = std::move(m_scheduled.begin()->second);
    m_scheduled.erase(m_scheduled.begin());
    action();
  }
}

void VirtualHost::sleep(int ms) {
  if (ms > 0) m_now += ms;
}

void VirtualHost::at(int64_t ms, std::function<void()> action) {
  m_scheduled.emplace(ms, std::move(action));
}
