// The remaining time of programming, shown while a run of blocks is on the line.
#include "engine/progressestimate.h"

#include <gtest/gtest.h>

#include "engine/firmwareimage.h"
#include "engine/operationflags.h"
#include "engine/progressmeter.h"
#include "support/virtualhost.h"
#include "tools/hcsim/sampleimage.h"

namespace {

// A driver that takes a whole run at once makes the progress jump, then stand still while the
// line carries it: the time left can never be less than what the line still has to carry.
TEST(ProgressEstimate, NeverPromisesMoreThanTheLineCanCarry) {
  VirtualHost clock;
  FirmwareImage image;
  const std::vector<uint8_t> sample = makeFullSampleImage(0x3C4D, 3);
  for (uint32_t address = 0; address < sample.size(); ++address) image.set(address, sample[address]);
  OperationFlags flags;
  flags.gProgramming = true;
  ProgressEstimate estimate(flags, image, clock);
  const double lineBytesPerSecond = 1920;
  const double total = static_cast<double>(WorkMap(image, false).total());

  estimate.update("Programming Hand Control : 0%", 0.0);
  // A run handed to the driver in a moment every 10 s of virtual time, then looked at three
  // times while the line carries it.
  for (int run = 1; run <= 8; ++run) {
    clock.advance(4'000);
    estimate.update("Programming Hand Control : " + std::to_string(run * 5) + "%", run * 0.05);
    for (int look = 0; look < 3; ++look) {
      if (look > 0) clock.advance(3'000);
      const std::optional<int64_t> left = estimate.remainingSeconds();
      ASSERT_TRUE(left.has_value()) << "run " << run << ", look " << look;
      EXPECT_GE(*left, total / lineBytesPerSecond - clock.tickCount() / 1000.0)
          << "run " << run << ", look " << look;
    }
  }
}

}  // namespace
