/*
 * Drives the program page's progress display while the engine runs. Progress text and fractions
 * update the label and bar and feed a ProgressEstimate. The line under the bar is refreshed by
 * each progress point and by a half-second timer in between. That line shows, in order of
 * precedence: the stopping notice once a cancel is requested, the erase time so far while the
 * label starts with "Erasing Flash Memory", or the estimate's remaining seconds.
 */
#include "pages/window/pageprogressview.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "engine/programstate.h"
#include "platform/host.h"
#include "platform/window/qttext.h"
#include "wizard/wizard.h"

PageProgressView::PageProgressView(QLabel& label, QProgressBar& bar, QLabel& remaining, CWizard& wizard,
                                   ProgramState& state, Host& clock)
    : m_label(label),
      m_bar(bar),
      m_remaining(remaining),
      m_wizard(wizard),
      m_state(state),
      m_clock(clock),
      m_estimate(state.flags, state.FirmwareImage, clock) {
  // No progress point comes while a run is on the line (half a minute for a long one): the line
  // under the bar follows the clock and a Cancel click meanwhile.
  m_ticker.setInterval(kRefreshMs);
  QObject::connect(&m_ticker, &QTimer::timeout, [this] { showRemaining(); });
  m_ticker.start();
}

void PageProgressView::setProgressText(const std::string& text) {
  // The part before the last " : " names the operation; only a change there restarts the clock, so
  // "X : 1" followed by "X : 2" keeps it. A text without " : " is compared whole.
  if (text.substr(0, text.rfind(" : ")) != m_text.substr(0, m_text.rfind(" : ")))
    m_textSinceMs = m_clock.tickCount();
  m_text = text;
  m_label.setText(latin1Text(text));
  m_label.repaint();
}

void PageProgressView::setProgressFraction(double fraction) {
  m_bar.setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kBarSteps)));
  m_bar.repaint();
  // The estimate is paired with the text set last, so a new operation's text must be set before
  // its fractions.
  m_estimate.update(m_text, fraction);
  showRemaining();
}

void PageProgressView::stillWorking() {
  // Between progress points, only a cancel request is shown at once; other changes wait for the
  // timer.
  if (m_state.flags.gCancelProgram) showRemaining();
}

void PageProgressView::showRemaining() {
  if (m_text.empty() && !m_state.flags.gCancelProgram) return;  // nothing under way yet
  QString text;
  if (m_state.flags.gCancelProgram) {
    text = QString::fromLatin1(kStopping);
  } else if (m_text.rfind("Erasing Flash Memory", 0) == 0) {
    // Tick counts are milliseconds, and integer division truncates, so 9,999 ms shows as 9 s.
    text = QString::fromStdString(erasingText((m_clock.tickCount() - m_textSinceMs) / 1000));
  } else if (const std::optional<int64_t> left = m_estimate.remainingSeconds()) {
    text = QString::fromStdString(remainingText(*left));
  }
  // An unchanged line is not set again and not repainted.
  if (text == m_remaining.text()) return;
  m_remaining.setText(text);
  m_remaining.repaint();
}

void PageProgressView::setCaption(const std::string& caption) { m_wizard.SetCaption(caption); }

void PageProgressView::restoreCancelButton() {
  m_wizard.cmdTerminate().setCaption("Cancel");
  m_wizard.cmdTerminate().setEnabled(true);
}
