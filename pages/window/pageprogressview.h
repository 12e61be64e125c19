#pragma once

#include <QTimer>

#include "engine/progressestimate.h"
#include "platform/progressview.h"

class CWizard;
class Host;
class QLabel;
class QProgressBar;
struct ProgramState;

// The program page's progress display: the percentage label, the bar, the remaining time (or
// that a cancel request waits for the end of the run) under it, and the frame's caption and
// terminate button. Labels and bar repaint at once, since the engine keeps the event loop busy
// between its waits.
class PageProgressView : public ProgressView {
 public:
  static constexpr const char* kStopping =
      "Stopping after this run of blocks; then you are asked to confirm.";

  // `state` says what runs (flags, image) and must outlive the view, as must the rest.
  PageProgressView(QLabel& label, QProgressBar& bar, QLabel& remaining, CWizard& wizard, ProgramState& state,
                   Host& clock);

  void setProgressText(const std::string& text) override;
  void setProgressFraction(double fraction) override;
  void setCaption(const std::string& caption) override;
  void restoreCancelButton() override;
  void stillWorking() override;

  // The bar's range: its value is the fraction in thousandths.
  static constexpr int kBarSteps = 1000;
  // How often the line under the bar is brought up to date between progress points.
  static constexpr int kRefreshMs = 500;

 private:
  void showRemaining();

  QLabel& m_label;
  QProgressBar& m_bar;
  QLabel& m_remaining;
  CWizard& m_wizard;
  ProgramState& m_state;
  std::string m_text;
  ProgressEstimate m_estimate;
  QTimer m_ticker;
};
