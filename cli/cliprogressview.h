#pragma once

#include <memory>
#include <string>

#include "engine/progressestimate.h"
#include "platform/progressview.h"

class Console;
class Host;
struct ProgramState;

// The progress of programming and verification on a terminal: the engine's label text with the
// speed and, once stable, the remaining time, as one line rewritten in place; when the output is
// no terminal, a plain line at the start of each phase and at every tenth of the way. For
// --json-progress, an object at the start of each phase and at every whole percent.
class CliProgressView : public ProgressView {
 public:
  // `state` says which operation runs and holds the image; `clock` gives the time.
  CliProgressView(Console& console, ProgramState& state, Host& clock);

  void setProgressText(const std::string& text) override { m_text = text; }
  void setProgressFraction(double fraction) override;
  void setCaption(const std::string&) override {}

 private:
  Console& m_console;
  std::string m_text;
  int m_lastTenth = -1;
  int m_lastPercent = -1;
  ProgressEstimate m_estimate;
};
