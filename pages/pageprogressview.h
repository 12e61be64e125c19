#pragma once

#include "platform/progressview.h"

class CWizard;
class QLabel;
class QProgressBar;

// The program page's progress display: the percentage label, the bar, and the frame's caption
// and terminate button. Label and bar repaint at once, since the engine keeps the event loop
// busy between its waits.
class PageProgressView : public ProgressView {
 public:
  PageProgressView(QLabel& label, QProgressBar& bar, CWizard& wizard);

  void setProgressText(const std::string& text) override;
  void setProgressFraction(double fraction) override;
  void setCaption(const std::string& caption) override;
  void restoreCancelButton() override;

  // The bar's range: its value is the fraction in thousandths.
  static constexpr int kBarSteps = 1000;

 private:
  QLabel& m_label;
  QProgressBar& m_bar;
  CWizard& m_wizard;
};
