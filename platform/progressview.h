#pragma once

#include <string>

// Where a long operation shows how far it has got: the program page's percentage label and
// bar, and the wizard frame's caption. A command-line front end prints instead.
class ProgressView {
 public:
  virtual ~ProgressView() = default;

  virtual void setProgressText(const std::string& text) = 0;
  // 0.0 .. 1.0
  virtual void setProgressFraction(double fraction) = 0;
  virtual void setCaption(const std::string& caption) = 0;
};
