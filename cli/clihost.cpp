#include "cli/clihost.h"

#include "platform/interrupts.h"

CliHost::CliHost() {
  const int wakeFd = interruptWakeFd();
  if (wakeFd < 0) return;
  m_pressNotifier = std::make_unique<QSocketNotifier>(wakeFd, QSocketNotifier::Read);
  QObject::connect(m_pressNotifier.get(), &QSocketNotifier::activated, [this] { takePress(); });
}

void CliHost::processEvents() {
  QtHost::processEvents();
  takePress();
}

void CliHost::takePress() {
  if (const int number = takeInterrupt(); number != 0 && m_onInterrupt) m_onInterrupt(number);
}
