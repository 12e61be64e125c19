#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Host;
class ProgressView;

// What the progress display of programming, verification and read-back keeps between calls: the
// value that counts as 100 %, the last whole percentage shown (kept across operations) and the
// label's operation name shown with it.
struct ProgressDisplay {
  int32_t gProgressTotal = 0;
  double gLastPercent = 0;
  std::string lastProgressCaption;
};

// Shows `value` / gProgressTotal as a whole percentage (halves rounded to the even neighbour):
// the label reads `caption` + percent + "%", the bar fills by the fraction and the frame's
// caption reads "HC " + percent + "%". The display is redrawn only when the percentage (or the
// operation named by `caption`) changes, so a run of 256 blocks costs a few dozen redraws.
// Pending events get their turn either way, once a frame; gLastPercent keeps the percentage.
void ShowProgress(std::string_view caption, uint32_t value, ProgressDisplay& progress, ProgressView& view,
                  Host& host);

// `value` / `total` x 100 rounded to a whole number, halves to the even neighbour; 0 when
// `total` is 0.
int wholePercent(uint32_t value, int32_t total);
