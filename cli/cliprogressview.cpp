/*
 * Turns each progress fraction into output. The fraction becomes a byte count of the firmware
 * image and a whole percent, and the estimate takes the text and fraction. Output is then thinned
 * by mode: JSON on a new phase or percent, a terminal on every call, and other output on a new
 * phase or tenth.
 */
#include "cli/cliprogressview.h"

#include <cmath>

#include "cli/console.h"
#include "cli/jsonoutput.h"
#include "engine/programstate.h"
#include "engine/progress.h"
#include "platform/host.h"

CliProgressView::CliProgressView(Console& console, ProgramState& state, Host& clock)
    : m_console(console), m_estimate(state.flags, state.FirmwareImage, clock) {}

void CliProgressView::setProgressFraction(double fraction) {
  const uint32_t address = static_cast<uint32_t>(std::llround(fraction * FirmwareImage::kSize));
  const int percent = wholePercent(address, FirmwareImage::kSize);
  const bool newPhase = m_estimate.update(m_text, fraction);
  const std::string line =
      formatProgressLine(m_text, m_estimate.bytesPerSecond(), m_estimate.remainingSeconds());
  if (m_console.json()) {
    if (newPhase || percent != m_lastPercent) {
      m_console.jsonProgress(progressJsonLine(m_text, percent, fraction, m_estimate.bytesPerSecond(),
                                              m_estimate.remainingSeconds()));
    }
  } else if (m_console.terminal()) {
    m_console.progress(line);
  } else if (newPhase || percent / 10 != m_lastTenth) {
    m_console.progress(line);
  }
  // Updated after every call, printed or not, so the next call compares with the latest values.
  m_lastTenth = percent / 10;
  m_lastPercent = percent;
}
