/*
 * Builds the programming page and runs its three operations on the shared ProgramState.
 * Programming and verifying follow one pattern: setBusy(true), ping the hand control, set the
 * terminate caption to "Cancel", run OperationControl with a PageProgressView that drives the
 * pacifier label, the bar and the result label, then endOperation, showResult, refresh the status,
 * resetProgress and setBusy(false). Programming may first read the firmware back and save it, and
 * verifying may first ask for its strength; either can end the click before anything starts. The
 * status box always shows GetStatusText plus the history's last operation for the hand control's
 * checksum.
 */
#include "pages/window/step4.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

#include "engine/history.h"
#include "engine/identification.h"
#include "engine/link.h"
#include "engine/operationcontrol.h"
#include "engine/programstate.h"
#include "engine/readback.h"
#include "pages/endnotice.h"
#include "pages/window/pagelook.h"
#include "pages/window/pageprogressview.h"
#include "platform/desktopnotifier.h"
#include "platform/programfolder.h"
#include "platform/prompter.h"
#include "wizard/wizard.h"

Step4::Step4(IWizardController& controller, ProgramState& state)
    : WizardPageWidget(controller), m_state(state) {
  makeGreyPage(*this, 6975, 2730);
  useSmallPageFont(*this);
  m_label1 = makeWhiteLabel(this, twipsRect(120, 120, 4332, 1020));
  m_label1->setWordWrap(true);
  m_lblFirmware = makeWhiteLabel(this, twipsRect(120, 1170, 4332, 252));
  // The longest caption gets the widest button.
  m_cmdProgram = makePageButton(this, "Begin Programming", twipsRect(120, 1470, 1600, 375));
  m_cmdVerify = makePageButton(this, "Verify Firmware", twipsRect(1816, 1470, 1270, 375));
  m_cmdRefresh = makePageButton(this, "Refresh Status", twipsRect(3182, 1470, 1270, 375));
  auto* line1 = new QFrame(this);
  line1->setGeometry(twipsRect(120, 1920, 4332, 30));
  line1->setFrameShape(QFrame::HLine);
  line1->setFrameShadow(QFrame::Sunken);
  m_lblPacifier = makeWhiteLabel(this, twipsRect(120, 1980, 4332, 252));
  m_progressBar = new QProgressBar(this);
  m_progressBar->setGeometry(twipsRect(120, 2250, 4332, 210));
  // Under the bar, across the page: the time left while an operation runs, then what the last
  // one came to, a whole sentence.
  m_lblResult = makeWhiteLabel(this, twipsRect(120, 2475, 6732, 240));
  m_lblResult->setWordWrap(true);
  // The bar runs from 0 to kBarSteps, the same scale PageProgressView uses to set its value.
  m_progressBar->setRange(0, PageProgressView::kBarSteps);
  m_progressBar->setTextVisible(false);
  m_txtStatus = new QPlainTextEdit(this);
  m_txtStatus->setGeometry(twipsRect(4680, 120, 2172, 2280));
  m_txtStatus->setReadOnly(true);
  // The history's lines are longer than the box is wide: they wrap rather than hide their end.
  m_txtStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_txtStatus->setAccessibleName(QStringLiteral("Status"));
  m_txtStatus->setAccessibleDescription(
      QStringLiteral("The firmware file and the hand control, side by side"));
  m_progressBar->setAccessibleName(QStringLiteral("Progress"));
  // Called only after both the bar and the pacifier label exist, since it writes to both.
  resetProgress();

  connect(m_cmdProgram, &QPushButton::clicked, this, &Step4::cmdProgram_Click);
  connect(m_cmdVerify, &QPushButton::clicked, this, &Step4::cmdVerify_Click);
  connect(m_cmdRefresh, &QPushButton::clicked, this, &Step4::cmdRefresh_Click);
}

void Step4::Form_Load() {
  m_label1->setText(shownText(kInstructions));
  fitTextToLabel(m_label1);
}

// Arriving from the firmware page (step 3) shows the new file name and clears progress and the
// last result; any other arrival only refreshes the status, so the last result stays shown.
void Step4::BeforePageShow(CWizard& wizard, int currentStep) {
  if (currentStep != 3) {
    setStatusText(statusReport());
    return;
  }
  wizard.SetFrozen(true);
  setStatusText(statusReport());
  m_lblFirmware->setText(QStringLiteral("Filename: ") + fileNameText(m_state.gFirmwareFile));
  resetProgress();
  m_lblResult->clear();
  wizard.SetFrozen(false);
}

// Leaving sets no condition: cancel is never touched, so every step away from this page goes
// ahead.
void Step4::BeforePageHide(CWizard&, int, bool&) {}

CWizard& Step4::wizard() { return controller().WizardHandle(); }

// The freeze comes before the buttons are disabled and is lifted only after they are enabled
// again.
void Step4::setBusy(bool busy) {
  if (busy) wizard().SetFrozen(true);
  m_cmdProgram->setEnabled(!busy);
  m_cmdRefresh->setEnabled(!busy);
  m_cmdVerify->setEnabled(!busy);
  if (!busy) wizard().SetFrozen(false);
}

void Step4::setStatusText(const std::string& text) {
  showStatusReport(m_txtStatus, text, m_state.gFirmwareFile);
}

void Step4::showDeterminingStatus() { setStatusText(kDeterminingStatus); }

void Step4::resetProgress() {
  m_progressBar->setValue(0);
  m_lblPacifier->clear();
}

// The caption is reset here because the operation changes it while it runs.
void Step4::endOperation() {
  CWizard& frame = wizard();
  frame.SetCaption(frameCaption());
  frame.cmdTerminate().setEnabled(true);
  frame.cmdTerminate().setCaption("Finish");
}

// On silence this already returns the page to idle, so callers only have to return.
bool Step4::handControlAnswers() {
  if (OperationControl(m_state).handControlAnswers()) return true;
  setBusy(false);
  return false;
}

void Step4::cmdRefresh_Click() {
  setBusy(true);
  showDeterminingStatus();
  static_cast<void>(OperationControl(m_state).askStatus());  // the report says what came of it
  setStatusText(statusReport());
  setBusy(false);
}

// The backup runs before the terminate caption changes, so declining or failing it leaves an idle
// page with no "Cancel" shown. After programming the status is fetched again, and when announce
// returns true it is shown once more and pending events are processed.
void Step4::cmdProgram_Click() {
  setBusy(true);
  if (!handControlAnswers()) return;
  if (m_state.settings.gBackupFirst && !backUpFirst()) {
    resetProgress();
    setBusy(false);
    return;
  }
  wizard().cmdTerminate().setCaption("Cancel");

  OperationControl control(m_state);
  PageProgressView view(*m_lblPacifier, *m_progressBar, *m_lblResult, wizard(), m_state,
                        m_state.link->host());
  const OperationResult result = control.program(view);

  endOperation();
  showResult(result);
  showDeterminingStatus();
  control.refreshStatus();
  setStatusText(statusReport());
  if (control.announce(result)) {
    showDeterminingStatus();
    setStatusText(statusReport());
    m_state.link->host().processEvents();
  }
  resetProgress();
  setBusy(false);
}

// No returns true without a copy; Cancel or any other answer returns false. A read-back that does
// not end clean, or a save that returns an empty name, also returns false, so nothing is erased.
bool Step4::backUpFirst() {
  Prompter& prompter = *m_state.prompter;
  switch (prompter.ask({PromptKind::BackupFirst, kBackupQuestion}, PromptIcon::Question,
                       PromptButtons::YesNoCancel)) {
    case PromptAnswer::No:
      return true;
    case PromptAnswer::Yes:
      break;
    default:
      return false;
  }
  wizard().cmdTerminate().setCaption("Cancel");
  OperationControl control(m_state);
  PageProgressView view(*m_lblPacifier, *m_progressBar, *m_lblResult, wizard(), m_state,
                        m_state.link->host());
  std::vector<uint8_t> image;
  const OperationResult result = control.readBack(view, image);
  endOperation();
  // Nothing is erased unless the copy is safely on disk.
  if (!result.clean()) return false;
  const std::string saved = saveBackup(m_state.folder, m_state.settings.gComPort, m_state.versions, image);
  if (saved.empty()) {
    prompter.ask({PromptKind::BackupNotSaved, kBackupNotSaved}, PromptIcon::Exclamation);
    return false;
  }
  prompter.ask({PromptKind::BackupSaved, "The hand control's firmware was saved as " + saved + ".", {saved}},
               PromptIcon::Information);
  return true;
}

// The time is stamped in HH:mm form, such as "14:05". The page's font is set again before fitting,
// so each line is fitted from the same starting size.
void Step4::showResult(const OperationResult& result) {
  const std::string at = QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString();
  const std::string line = resultLine(result, at);
  m_lblResult->setFont(font());
  m_lblResult->setText(QString::fromStdString(line));
  fitTextToLabel(m_lblResult);
  // A desktop notice needs both a notifier and worthADesktopNotice to agree, and that check is
  // told whether the window is active.
  if (m_state.notifier && worthADesktopNotice(result, isActiveWindow()))
    m_state.notifier->notify(programBaseName(), line);
}

// The history is looked up by folder and hand control checksum; with a match, a heading and then
// each field are added, each on its own CRLF-ended line.
std::string Step4::statusReport() const {
  std::string report = GetStatusText(m_state);
  const std::string last = lastOperationOn(m_state.folder, m_state.hc.gHCCsum);
  if (last.empty()) return report;
  report += "Last operation here:\r\n";
  for (const std::string& field : historyFields(last)) report += field + "\r\n";
  return report;
}

// With gQueryVerify off, Full is chosen without asking; Yes gives Fast, No gives Full, and Cancel
// or any other answer gives none, which ends the click.
std::optional<VerifyStrength> Step4::chooseStrength() {
  if (!m_state.settings.gQueryVerify) return VerifyStrength::Full;
  switch (m_state.prompter->askTitled("Verify Mode:", {PromptKind::VerifyMode, "Fast Verify Only?"},
                                      PromptIcon::None, PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
      return VerifyStrength::Fast;
    case PromptAnswer::No:
      return VerifyStrength::Full;
    default:
      return std::nullopt;
  }
}

void Step4::cmdVerify_Click() {
  // The flag is cleared before the run starts, so a cancel left over from an earlier verify cannot
  // end this one at once.
  m_state.flags.gCancelVerify = false;
  setBusy(true);
  if (!handControlAnswers()) return;
  const std::optional<VerifyStrength> strength = chooseStrength();
  if (!strength) {
    resetProgress();
    setBusy(false);
    return;
  }
  wizard().cmdTerminate().setCaption("Cancel");

  OperationControl control(m_state);
  PageProgressView view(*m_lblPacifier, *m_progressBar, *m_lblResult, wizard(), m_state,
                        m_state.link->host());
  const OperationResult result = control.verify(view, *strength);

  endOperation();
  showResult(result);
  showDeterminingStatus();
  setStatusText(statusReport());
  if (control.announce(result)) m_state.link->host().processEvents();
  resetProgress();
  setBusy(false);
}
