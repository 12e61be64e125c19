#include "engine/progressestimate.h"

#include <cmath>

#include "engine/firmwareimage.h"
#include "engine/operationflags.h"
#include "platform/host.h"

namespace {

// A block sum's exchange on the line: the 11-character command, two hex digits and "#".
constexpr double kSumExchangeBytes = 14;
constexpr double kLineBytesPerSecond = 1920;  // 19 200 baud, 10 bits a byte

}  // namespace

ProgressEstimate::ProgressEstimate(const OperationFlags& flags, const FirmwareImage& image, Host& clock)
    : m_flags(flags), m_image(image), m_clock(clock) {}

bool ProgressEstimate::update(const std::string& text, double fraction) {
  const uint32_t address = static_cast<uint32_t>(std::llround(fraction * FirmwareImage::kSize));
  const std::string phase = text.substr(0, text.rfind(':'));
  const int64_t now = m_clock.tickCount();
  const bool newPhase = phase != m_phase;
  if (newPhase) {
    m_phase = phase;
    m_writing = m_flags.gProgramming;
    m_work = std::make_unique<WorkMap>(m_image, m_flags.gVerifying);
    m_meter.start(now, m_work->total());
    m_phaseStartMs = now;
  }
  m_meter.add(now, m_work->bytesBefore(address));
  return newPhase;
}

std::optional<int64_t> ProgressEstimate::lineFloorSeconds() const {
  // Every byte written crosses the line at its rate, whenever the driver took it: a driver that
  // takes a whole run at once must not make the rest look short.
  if (!m_writing || !m_work) return {};
  const double elapsed = static_cast<double>(m_clock.tickCount() - m_phaseStartMs) / 1000.0;
  const double left = static_cast<double>(m_work->total()) / kLineBytesPerSecond - elapsed;
  if (left <= 0) return {};
  return static_cast<int64_t>(std::ceil(left));
}

std::optional<int64_t> ProgressEstimate::remainingSeconds() const {
  std::optional<int64_t> left = m_meter.remainingSeconds();
  if (const std::optional<int64_t> floor = lineFloorSeconds(); floor && (!left || *left < *floor))
    left = floor;
  if (!left || !m_writing || !m_work) return left;
  const WorkMap comparison(m_image, true);
  const double blocks = static_cast<double>(comparison.total()) / 256.0;
  return *left + static_cast<int64_t>(std::ceil(blocks * kSumExchangeBytes / kLineBytesPerSecond));
}

std::string remainingText(int64_t seconds) {
  if (seconds < 60) return "About " + std::to_string(std::max<int64_t>(seconds, 1)) + " s left";
  return "About " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s left";
}
