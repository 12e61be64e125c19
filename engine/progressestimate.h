#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/progressmeter.h"

class FirmwareImage;
class Host;
struct OperationFlags;

// The speed and remaining time of the operation that ShowProgress reports, measured on the image
// bytes its percentage stands for: the one estimate that the program page and the command line
// both show.
class ProgressEstimate {
 public:
  // `flags` say which operation runs, `image` is what it writes or compares, `clock` gives the
  // time. All must outlive the estimate.
  ProgressEstimate(const OperationFlags& flags, const FirmwareImage& image, Host& clock);

  // The label's text ("Programming Hand Control : 37%") and the bar's fraction, as shown. True
  // when they begin a new phase (erasing, programming, verifying).
  bool update(const std::string& text, double fraction);

  std::optional<double> bytesPerSecond() const { return m_meter.bytesPerSecond(); }
  // Seconds left in the whole operation, once the speed is known: this phase at its measured
  // rate, and programming's comparison of block sums after its write phase at the line's rate.
  // While writing, never less than the line still needs at 19 200 baud, counted on the clock,
  // so the figure stays true while a run that the driver took at once is on the line.
  std::optional<int64_t> remainingSeconds() const;

 private:
  // What the write phase still needs on the line at least, by the clock; none once it could be
  // done.
  std::optional<int64_t> lineFloorSeconds() const;

  const OperationFlags& m_flags;
  const FirmwareImage& m_image;
  Host& m_clock;
  std::string m_phase;  // the label text without its percentage
  bool m_writing = false;
  int64_t m_phaseStartMs = 0;
  ProgressMeter m_meter;
  std::unique_ptr<WorkMap> m_work;
};

// "About 6 min 40 s left", "About 40 s left".
std::string remainingText(int64_t seconds);
