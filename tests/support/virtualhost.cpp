#include "support/virtualhost.h"

#include <algorithm>

void VirtualHost::processEvents() {
  ++m_processEventsCalls;
  runDueActions();
}

void VirtualHost::sleep(int ms) {
  if (ms <= 0) return;
  // The real host handles clicks while it sleeps: each one runs at its own moment.
  const int64_t end = m_now + ms;
  while (!m_scheduled.empty() && m_scheduled.begin()->first <= end) {
    m_now = std::max(m_now, m_scheduled.begin()->first);
    runDueActions();
  }
  m_now = end;
}

void VirtualHost::runDueActions() {
  while (!m_scheduled.empty() && m_scheduled.begin()->first <= m_now) {
    auto action = std::move(m_scheduled.begin()->second);
    m_scheduled.erase(m_scheduled.begin());
    action();
  }
}

void VirtualHost::at(int64_t ms, std::function<void()> action) { m_scheduled.emplace(ms, std::move(action)); }
