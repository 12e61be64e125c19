#pragma once

#include <string>

// Where a long operation shows how far it has got: the program page's percentage label and
// bar, and the wizard frame's caption. A command-line front end prints instead.
class ProgressView {
 public:
  virtual ~ProgressView() = default;

  // The label text, e.g. "Programming Hand Control : 37%"; shown (repainted) at once.
  virtual void setProgressText(const std::string& text) = 0;
  // 0.0 .. 1.0 of the bar's full width.
  virtual void setProgressFraction(double fraction) = 0;
  // The frame window's caption, e.g. "HC 37%".
  virtual void setCaption(const std::string& caption) = 0;
  // The user declined to cancel programming: whatever the cancel request changed (the frame's
  // terminate button reads "Wait..." and is disabled) goes back to "Cancel", enabled.
  virtual void restoreCancelButton() {}
  // Called at every progress point, redrawn or not: a view may refresh what changes between
  // percentages (a pending cancel request).
  virtual void stillWorking() {}
};
