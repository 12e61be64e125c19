/*
 * Turns on the serial driver's low-latency flag and later puts back only that flag. request()
 * records whether it made the change and the old flags; restore() acts on that record and clears
 * it.
 */
#include "platform/lowlatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

LowLatency::LowLatency()
    : m_ioctl([](int handle, unsigned long request, void* argument) {
        return ::ioctl(handle, request, argument);
      }) {}

bool LowLatency::request(int handle) {
  m_changed = false;
  serial_struct serial{};
  if (handle < 0 || m_ioctl(handle, TIOCGSERIAL, &serial) != 0) return false;
  // When the flag is already on, nothing is recorded, so restore() leaves it on.
  if (serial.flags & ASYNC_LOW_LATENCY) return true;
  m_oldFlags = serial.flags;
  serial.flags |= ASYNC_LOW_LATENCY;
  m_changed = m_ioctl(handle, TIOCSSERIAL, &serial) == 0;
  return m_changed;
}

void LowLatency::restore(int handle) {
  if (!m_changed) return;
  m_changed = false;
  serial_struct serial{};
  // The rest of the driver's settings may have moved meanwhile; only the flag goes back.
  if (m_ioctl(handle, TIOCGSERIAL, &serial) != 0) return;
  serial.flags = (serial.flags & ~ASYNC_LOW_LATENCY) | (m_oldFlags & ASYNC_LOW_LATENCY);
  m_ioctl(handle, TIOCSSERIAL, &serial);
}
