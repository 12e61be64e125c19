#pragma once

#include <QTimer>
#include <cstdint>
#include <string>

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
  // Under the erase caption, whose "(9 secs)" stays as the hand control's makers wrote it: how
  // long the erase has taken so far, and how long it may take.
  static std::string erasingText(int64_t seconds) {
    return "Erasing for " + std::to_string(seconds) + " s; a hand control may take up to 20 s.";
  }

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
  Host& m_clock;
  std::string m_text;
  int64_t m_textSinceMs = 0;  // when the label's operation (its text before " : ") began
  ProgressEstimate m_estimate;
  QTimer m_ticker;
};
