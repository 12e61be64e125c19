#include "cli/cliprogressview.h"

#include <cmath>

#include "cli/console.h"
#include "engine/programmer.h"
#include "engine/progress.h"
#include "platform/host.h"

CliProgressView::CliProgressView(Console& console, Programmer& programmer, Host& clock)
    : m_console(console), m_programmer(programmer), m_clock(clock) {}

void CliProgressView::setProgressFraction(double fraction) {
  const uint32_t address = static_cast<uint32_t>(std::llround(fraction * FirmwareImage::kSize));
  const int percent = wholePercent(address, FirmwareImage::kSize);
  const std::string phase = m_text.substr(0, m_text.rfind(':'));
  const int64_t now = m_clock.tickCount();
  const bool newPhase = phase != m_phase;
  if (newPhase) {
    m_phase = phase;
    m_work = std::make_unique<WorkMap>(m_programmer.FirmwareImage, m_programmer.flags.gVerifying);
    m_meter.start(now, m_work->total());
  }
  m_meter.add(now, m_work->bytesBefore(address));
  const std::string line = formatProgressLine(m_text, m_meter.bytesPerSecond(), m_meter.remainingSeconds());
  if (m_console.terminal()) {
    m_console.progress(line);
  } else if (newPhase || percent / 10 != m_lastTenth) {
    m_console.progress(line);
  }
  m_lastTenth = percent / 10;
}
