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
  }
  m_meter.add(now, m_work->bytesBefore(address));
  return newPhase;
}

std::optional<int64_t> ProgressEstimate::remainingSeconds() const {
  std::optional<int64_t> left = m_meter.remainingSeconds();
  if (!left || !m_writing || !m_work) return left;
  const WorkMap comparison(m_image, true);
  const double blocks = static_cast<double>(comparison.total()) / 256.0;
  return *left + static_cast<int64_t>(std::ceil(blocks * kSumExchangeBytes / kLineBytesPerSecond));
}

std::string remainingText(int64_t seconds) {
  if (seconds < 60) return "About " + std::to_string(std::max<int64_t>(seconds, 1)) + " s left";
  return "About " + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s left";
}
