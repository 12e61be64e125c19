/*
 * Turns a value out of a total into a rounded percentage and displays it. ShowProgress redraws the
 * text, the bar and the window caption only when the percentage or the caption changed. It always
 * signals that work goes on and stores the percentage in the shared ProgressDisplay for the next
 * call to compare.
 */
#include "engine/progress.h"

#include <cmath>
#include <string>

#include "platform/host.h"
#include "platform/progressview.h"

namespace {

double fractionOf(uint32_t value, int32_t total) {
  // A zero total yields 0 rather than dividing by zero.
  return total == 0 ? 0.0 : static_cast<double>(value) / static_cast<double>(total);
}

double roundHalfToEven(double x) {
  const double down = std::floor(x);
  const double rest = x - down;
  if (rest > 0.5) return down + 1;
  if (rest < 0.5) return down;
  // Exact halves go to the even neighbour: 12.5 becomes 12, 13.5 becomes 14.
  return std::fmod(down, 2.0) == 0.0 ? down : down + 1;
}

}  // namespace

int wholePercent(uint32_t value, int32_t total) {
  return static_cast<int>(roundHalfToEven(fractionOf(value, total) * 100.0));
}

void ShowProgress(std::string_view caption, uint32_t value, ProgressDisplay& progress, ProgressView& view,
                  Host& host) {
  const double fraction = fractionOf(value, progress.gProgressTotal);
  const int percent = wholePercent(value, progress.gProgressTotal);
  // A new operation at the percentage the last one ended with must still show its own name.
  const bool unchanged = percent == progress.gLastPercent && progress.gLastPercent > 0 &&
                         caption == progress.lastProgressCaption;
  if (!unchanged) {
    view.setProgressText(std::string(caption) + std::to_string(percent) + "%");
    host.processEventsIfDue();
    view.setProgressFraction(fraction);
    view.setCaption("HC " + std::to_string(percent) + "%");
    progress.lastProgressCaption = caption;
  }
  view.stillWorking();
  host.processEventsIfDue();
  progress.gLastPercent = percent;
}
