/*
 * ProgressMeter keeps timestamped samples of the bytes a phase has handled. start clears them and
 * records a zero sample, and add appends one. The speed is taken between the first and the last
 * sample, and the time left is given only while the recent speed agrees with that speed. The
 * format helpers build the progress line from these figures. WorkMap keeps running counts of
 * handled blocks per block index, so that an image address maps to the bytes actually sent before
 * it.
 */
#include "engine/progressmeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/firmwareimage.h"

void ProgressMeter::start(int64_t ms, uint64_t total) {
  m_total = total;
  m_samples.clear();
  m_samples.push_back({ms, 0});
}

void ProgressMeter::add(int64_t ms, uint64_t done) {
  // Calling add without start still opens a phase: its first sample is at `ms` with 0 done, and
  // the previous total is kept.
  if (m_samples.empty()) start(ms, m_total);
  m_samples.push_back({ms, done});
}

std::optional<double> ProgressMeter::rateBetween(const Sample& from, const Sample& to) {
  // A rate needs at least a second between the samples and some progress. For example, {0 ms, 0}
  // to {2000 ms, 3840} gives 3840 × 1000 / 2000 = 1920 B/s.
  if (to.ms - from.ms < 1000 || to.done <= from.done) return {};
  return static_cast<double>(to.done - from.done) * 1000.0 / static_cast<double>(to.ms - from.ms);
}

std::optional<double> ProgressMeter::bytesPerSecond() const {
  if (m_samples.size() < 2) return {};
  return rateBetween(m_samples.front(), m_samples.back());
}

std::optional<int64_t> ProgressMeter::remainingSeconds() const {
  const std::optional<double> rate = bytesPerSecond();
  if (!rate || m_samples.size() < 4) return {};
  const Sample& first = m_samples.front();
  const Sample& last = m_samples.back();
  if (last.ms - first.ms < 3000) return {};
  // The first sample at or after the middle of the phase so far.
  const int64_t middle = first.ms + (last.ms - first.ms) / 2;
  size_t i = 0;
  while (m_samples[i].ms < middle) ++i;
  const std::optional<double> recent = rateBetween(m_samples[i], last);
  // With a whole-phase rate of 2000 B/s, the recent rate must lie within 1600 to 2400 B/s, or no
  // estimate is given.
  if (!recent || std::fabs(*recent - *rate) > *rate / 5) return {};
  // This clamps to 0 when more is done than the total, so the estimate never goes negative.
  const uint64_t left = m_total > last.done ? m_total - last.done : 0;
  return static_cast<int64_t>(std::ceil(static_cast<double>(left) / *rate));
}

std::string formatRate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond < 1024) {
    std::snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
  } else if (bytesPerSecond < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024 * 1024));
  }
  return text;
}

std::string formatDuration(int64_t seconds) {
  char text[32];
  if (seconds < 3600) {
    // 75 s gives "1:15". Only from 3600 s on does the hour field appear: 3723 s gives "1:02:03".
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  }
  return text;
}

std::string formatProgressLine(const std::string& text, std::optional<double> bytesPerSecond,
                               std::optional<int64_t> remainingSeconds) {
  std::string line = text;
  if (bytesPerSecond) line += "  " + formatRate(*bytesPerSecond);
  if (remainingSeconds) line += "  " + formatDuration(*remainingSeconds) + " left";
  return line;
}

WorkMap::WorkMap(const FirmwareImage& image, bool verifying) {
  const int blocks = FirmwareImage::kBanks * FirmwareImage::kBlocksPerBank;
  m_blocksBefore.assign(blocks + 1, 0);
  for (int index = 0; index < blocks; ++index) {
    const int bank = index / FirmwareImage::kBlocksPerBank;
    const int block = index % FirmwareImage::kBlocksPerBank;
    // Blocks of a bank from 256 through 383 are never reached, so they never count.
    const bool reached = block <= 255 || block >= 384;
    // A verification counts every reached block of bank 0, even a blank one. Otherwise only
    // non-blank blocks count.
    const bool handled = reached && ((verifying && bank == 0) || !image.IsBlockBlank(bank, block));
    m_blocksBefore[index + 1] = m_blocksBefore[index] + (handled ? 1 : 0);
  }
}

uint64_t WorkMap::bytesBefore(uint32_t address) const {
  // The entry at block index address / kBlockSize holds the handled blocks before that one, at 256
  // bytes each. An address at or past the end is clamped to the final entry, which equals total().
  const size_t index = std::min<size_t>(address / FirmwareImage::kBlockSize, m_blocksBefore.size() - 1);
  return m_blocksBefore[index] * 256ull;
}
