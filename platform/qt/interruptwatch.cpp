#include "platform/qt/interruptwatch.h"

#include "platform/interrupts.h"

InterruptWatch::InterruptWatch() {
  const int wakeFd = interruptWakeFd();
  if (wakeFd < 0) return;
  m_wakeNotifier = std::make_unique<QSocketNotifier>(wakeFd, QSocketNotifier::Read);
  QObject::connect(m_wakeNotifier.get(), &QSocketNotifier::activated, [this] { takePending(); });
}

void InterruptWatch::takePending() {
  // Taken even without a handler: a wake-up left unread would wake the loop again and again.
  if (const int number = takeInterrupt(); number != 0 && m_onInterrupt) m_onInterrupt(number);
}
