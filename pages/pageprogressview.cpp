/*
 * Forwards the engine's progress reports to the program page. Text goes to the label, the fraction
 * to the bar, and the caption and terminate button to the wizard frame, all held by reference and
 * not owned.
 */
#include "pages/pageprogressview.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "wizard/wizard.h"

PageProgressView::PageProgressView(QLabel& label, QProgressBar& bar, CWizard& wizard)
    : m_label(label), m_bar(bar), m_wizard(wizard) {}

void PageProgressView::setProgressText(const std::string& text) {
  m_label.setText(QString::fromLatin1(text.c_str()));
  m_label.repaint();
}

void PageProgressView::setProgressFraction(double fraction) {
  // Out-of-range fractions are clamped before scaling: 0.4567 gives 456.7, rounded to 457; -0.1
  // shows 0 and 1.3 shows 1000.
  m_bar.setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)));
  m_bar.repaint();
}

void PageProgressView::setCaption(const std::string& caption) { m_wizard.SetCaption(caption); }

void PageProgressView::restoreCancelButton() {
  m_wizard.cmdTerminate().setCaption("Cancel");
  m_wizard.cmdTerminate().setEnabled(true);
}
