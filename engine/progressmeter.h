#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FirmwareImage;

// Speed and remaining time of one phase of a long operation (erasing, programming, verifying),
// from samples of the bytes handled so far.
class ProgressMeter {
 public:
  // A new phase that will handle `total` bytes, starting at `ms`.
  void start(int64_t ms, uint64_t total);
  // `done` bytes have been handled at `ms`.
  void add(int64_t ms, uint64_t done);

  // Bytes per second since the phase started, once it has run a second and moved.
  std::optional<double> bytesPerSecond() const;
  // Seconds left at that speed, once the speed is stable: the phase has run 3 s over at least
  // four samples, and the speed of its second half is within a fifth of the whole phase's.
  std::optional<int64_t> remainingSeconds() const;

 private:
  struct Sample {
    int64_t ms;
    uint64_t done;
  };
  static std::optional<double> rateBetween(const Sample& from, const Sample& to);

  uint64_t m_total = 0;
  std::vector<Sample> m_samples;
};

// The progress line: the engine's text ("Programming Hand Control : 37%"), then the speed and
// the remaining time when known: "Programming Hand Control : 37%  1.9 KB/s  1:05 left".
std::string formatProgressLine(const std::string& text, std::optional<double> bytesPerSecond,
                               std::optional<int64_t> remainingSeconds);
// "512 B/s", "1.9 KB/s", "1.2 MB/s" (1 KB = 1024 bytes).
std::string formatRate(double bytesPerSecond);
// "0:07", "12:34", "1:02:03".
std::string formatDuration(int64_t seconds);

// How many image bytes an operation has handled when its progress reaches an image address:
// programming sends the non-blank blocks among blocks 0-255 and 384-511 of each bank, and a
// verification compares the same blocks and every one of those of bank 0. Only for estimates.
class WorkMap {
 public:
  WorkMap(const FirmwareImage& image, bool verifying);
  uint64_t bytesBefore(uint32_t address) const;
  uint64_t total() const { return m_blocksBefore.back() * 256ull; }

 private:
  std::vector<uint32_t> m_blocksBefore;  // per block index in the image, and one for the end
};
