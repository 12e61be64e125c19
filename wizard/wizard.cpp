/*
 * Runs the wizard's step logic. Pages are kept in order with their keys, and Step moves between
 * them: it asks the controller (BeforeStep), then the old and new pages (BeforePageHide,
 * BeforePageShow), and then resets the buttons through the view. m_busy is set for the whole step,
 * and the public entry points ignore calls while it is set; m_nextStep holds the target, which the
 * controller may redirect. Every close goes through Form_QueryUnload, then finish (shutdown, then
 * unhosting and parking the pages in m_released when no step runs), then Form_Unload, which ends
 * the program through the view.
 */
#include "wizard/wizard.h"

#include <utility>

#include "platform/programfolder.h"
#include "platform/version.h"

namespace {

// The program page: its terminate button stays usable while the frame is frozen, because it is
// the way to cancel a programming or verification run.
constexpr int kProgramStep = 4;

// Windows virtual-key codes as TranslateKey receives them. kAltAlone is the shift mask with Alt
// and nothing else.
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kF1 = 112;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kAltAlone = 4;

}  // namespace

// Example: base name X and version 2.0.15 give "X  v2.0.15".
std::string frameCaption() {
  const ProgramVersion version = programVersion();
  return std::string(programBaseName()) + "  v" + std::to_string(version.major) + "." +
         std::to_string(version.minor) + "." + std::to_string(version.revision);
}

CWizard::CWizard(WizardView& view) : m_view(view) { m_view.setCaption(frameCaption()); }

CWizard::~CWizard() = default;

CWizard::PageEntry* CWizard::entry(int step) {
  // Steps count from 1, so step 1 is m_pages[0]. Step 0, -1 and anything past the end give
  // nullptr, which is how ResolveStep's -1 becomes "no page".
  if (step < 1 || step > static_cast<int>(m_pages.size())) return nullptr;
  return &m_pages[step - 1];
}

const CWizard::PageEntry* CWizard::entry(int step) const {
  if (step < 1 || step > static_cast<int>(m_pages.size())) return nullptr;
  return &m_pages[step - 1];
}

int CWizard::ResolveStep(const StepRef& step) const {
  if (!step.isValidKey()) return -1;
  if (std::optional<long long> number = step.number()) {
    // A number must lie in 1..StepCount. Before any page is added the count is -1, so every number
    // fails.
    return *number >= 1 && *number <= m_stepCount ? static_cast<int>(*number) : -1;
  }
  if (const std::string* key = step.text()) return FindPageKey(*key);
  return -1;
}

int CWizard::FindPageKey(const std::string& key) const {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    const std::string* text = m_pages[i].Key.text();
    // Only pages added with a text key can match; pages with a number or no key are skipped.
    if (text && *text == key) return static_cast<int>(i) + 1;
  }
  return -1;
}

void CWizard::AddPage(std::unique_ptr<IWizardPage> page, const StepRef& key) {
  // A duplicate text key drops the page: the unique_ptr goes out of scope here and destroys it.
  if (key.isTextKey() && FindPageKey(*key.text()) != -1) return;
  m_pages.push_back(PageEntry{key, std::move(page), false});
  // StepCount follows the page count, so it stays -1 until the first page is added.
  m_stepCount = static_cast<int>(m_pages.size());
}

IWizardPage* CWizard::PageHandle(const StepRef& step) const {
  const PageEntry* found = entry(ResolveStep(step));
  return found ? found->Page.get() : nullptr;
}

void CWizard::SetNextStep(const StepRef& step) {
  // Has an effect only inside a running step. Step reads m_nextStep again after BeforeStep
  // returns, which is how the redirect lands.
  if (!m_busy) return;
  const int resolved = ResolveStep(step);
  if (resolved != -1) m_nextStep = resolved;
}

void CWizard::SetCurrentStep(const StepRef& step) {
  if (m_busy) return;
  const int resolved = ResolveStep(step);
  if (resolved != -1) StepTo(resolved);
}

void CWizard::SetClientHandle(IWizardController* client) {
  if (m_busy) return;
  m_client = client;
  // Clearing the controller finishes the frame.
  if (!client) finish();
}

void CWizard::StepTo(const StepRef& step) {
  if (m_busy) return;
  const int resolved = ResolveStep(step);
  if (resolved == -1) return;
  m_nextStep = resolved;
  Step(0);
}

void CWizard::Start(const StepRef& firstStep) {
  // Runs once, and only when there is at least one page.
  if (m_finishedLoading || m_stepCount < 1) return;
  m_view.loadWindow();
  if (firstStep.isMissing()) {
    Step(+1);
  } else {
    const int resolved = ResolveStep(firstStep);
    // A first step that names nothing leaves the window loaded but not shown, and FinishedLoading
    // stays false.
    if (resolved == -1) return;
    StepTo(resolved);
  }
  m_view.showWindow();
  m_finishedLoading = true;
}

void CWizard::Step(int direction) {
  if (m_busy || direction < -1 || direction > 1) return;
  // Before any page shows, the current step -1 becomes 0. Step(+1) then targets step 1, Step(-1)
  // targets -1 and stops at the range check, and Step(0) keeps the NextStep that StepTo set.
  if (m_currentStep < 1) {
    if (direction != 0) m_nextStep = 1;
    m_currentStep = 0;
  }
  const int target = direction == 0 ? m_nextStep : m_currentStep + direction;
  // With 5 steps, Step(+1) on step 5 targets 6 and returns here without calling the controller.
  if (target > m_stepCount || target < 1) return;

  // Set before the controller and the pages run, so any click or key they let through is ignored
  // until the step ends.
  m_busy = true;
  m_nextStep = target;
  bool cancel = false;
  if (m_client) m_client->BeforeStep(direction, cancel);
  if (!cancel) {
    const int from = m_currentStep;
    const int to = m_nextStep;  // read now: the controller may have redirected the step
    if (SwitchPage(from, to)) {
      // LastStep and CurrentStep change only when the switch succeeded. A cancel by the controller
      // or by the old page leaves them as they were.
      m_lastStep = m_currentStep;
      m_currentStep = to;
      m_nextStep = -1;
      RefreshButtons();
      // RefreshButtons first enables Back and Next and makes Next the default; the last-page and
      // first-page rules then disable what they must. With a single page, both rules run.
      if (m_currentStep == m_stepCount) SetLastPageButtons();
      if (m_currentStep == 1) SetFirstPageButtons();
      if (m_client) m_client->AfterStep();
    }
  }
  m_busy = false;
}

bool CWizard::SwitchPage(int from, int to) {
  // On the first step the starting step is 0, so no page is hidden.
  if (from >= 1) {
    PageEntry* old = entry(from);
    if (!old || !old->Page) return false;
    bool cancel = false;
    // The old page learns the target step and may veto the switch.
    old->Page->BeforePageHide(*this, to, cancel);
    if (cancel) return false;
    m_view.hidePage(*old->Page);
  }
  PageEntry* next = entry(to);
  if (!next || !next->Page) return false;
  // A page is loaded and hosted only the first time it is shown; later visits skip Form_Load.
  if (!next->Hosted) {
    next->Page->Form_Load();
    if (!m_view.hostPage(*next->Page)) return false;
    next->Hosted = true;
  }
  next->Page->BeforePageShow(*this, from);
  m_view.showPage(*next->Page);
  return true;
}

void CWizard::RefreshButtons() {
  ArrangeControls();
  m_view.setButtonEnabled(WizardButton::StepBack, true);
  m_view.setButtonEnabled(WizardButton::StepFwd, true);
  m_view.setDefaultButton(WizardButton::StepFwd, true);
  const std::string terminate = m_view.buttonCaption(WizardButton::Terminate);
  // Resets a terminate caption that an earlier step changed; any other caption is kept.
  if (terminate == "Finish" || terminate == "Cancel")
    m_view.setButtonCaption(WizardButton::Terminate, "Exit");
  // Terminate is the default only on the last step; elsewhere, passing false leaves Next as the
  // only default.
  m_view.setDefaultButton(WizardButton::Terminate, m_currentStep == m_stepCount);
  m_view.setTabOrder();
  m_view.focusPageArea();
}

void CWizard::SetLastPageButtons() {
  m_view.setButtonEnabled(WizardButton::StepFwd, false);
  m_view.setButtonCaption(WizardButton::Terminate, "Finish");
  m_view.setDefaultButton(WizardButton::Terminate, true);
}

void CWizard::SetFirstPageButtons() { m_view.setButtonEnabled(WizardButton::StepBack, false); }

void CWizard::SetFrozen(bool frozen) {
  m_frozen = frozen;
  m_view.setButtonEnabled(WizardButton::Help, !frozen);
  // When unfrozen, Back and Next still follow the first-page and last-page rules: on step 1 of 5,
  // unfreezing enables Next but not Back.
  m_view.setButtonEnabled(WizardButton::StepBack, m_currentStep != 1 && !frozen);
  m_view.setButtonEnabled(WizardButton::StepFwd, m_currentStep != m_stepCount && !frozen);
  m_view.setButtonEnabled(WizardButton::Terminate, m_currentStep == kProgramStep || !frozen);
  m_view.setPageAreaEnabled(!frozen);
  m_view.setBusyPointer(frozen);
  m_view.processEvents();
}

void CWizard::TransferFocus() {
  if (m_busy) return;
  // Before any click, the focus goes to Next.
  if (!m_lastButton) m_lastButton = WizardButton::StepFwd;
  m_view.setTabOrder();
  m_view.focusButton(*m_lastButton);
}

void CWizard::TranslateKey(int& keyCode, int shift) {
  if (m_busy) return;
  if (keyCode == kEnter && shift == 0) {
    // Enter clicks the first button that is both default and enabled, in the order Next, Back,
    // Terminate. If there is none, it beeps and leaves keyCode unchanged.
    for (WizardButton candidate : {WizardButton::StepFwd, WizardButton::StepBack, WizardButton::Terminate}) {
      if (m_view.isDefaultButton(candidate) && m_view.isButtonEnabled(candidate)) {
        keyCode = 0;
        if (candidate == WizardButton::StepFwd) cmdStepFwd_Click();
        if (candidate == WizardButton::StepBack) cmdStepBack_Click();
        if (candidate == WizardButton::Terminate) cmdTerminate_Click();
        return;
      }
    }
    m_view.beep();
  } else if (keyCode == kEscape && shift == 0) {
    if (m_view.isButtonEnabled(WizardButton::Terminate)) {
      keyCode = 0;
      cmdTerminate_Click();
    }
  } else if (keyCode == kF1 && shift == 0) {
    // The help key of every desktop: the same as the Help button.
    if (m_view.isButtonEnabled(WizardButton::Help)) {
      keyCode = 0;
      cmdHelp_Click();
    }
  } else if (keyCode == kLeft && shift == kAltAlone) {
    // Alt+Left and Alt+Right step without setting keyCode to 0 and without recording a last
    // button, unlike a click.
    if (m_view.isButtonEnabled(WizardButton::StepBack)) Step(-1);
  } else if (keyCode == kRight && shift == kAltAlone) {
    if (m_view.isButtonEnabled(WizardButton::StepFwd)) Step(+1);
  }
}

void CWizard::cmdStepBack_Click() {
  m_lastButton = WizardButton::StepBack;
  Step(-1);
}

void CWizard::cmdStepFwd_Click() {
  m_lastButton = WizardButton::StepFwd;
  Step(+1);
}

void CWizard::cmdHelp_Click() {
  m_lastButton = WizardButton::Help;
  if (m_client) m_client->OnRequestHelp();
}

void CWizard::cmdTerminate_Click() {
  m_lastButton = WizardButton::Terminate;
  bool cancel = false;
  // The result is not used here; whether to close is settled inside Form_QueryUnload.
  Form_QueryUnload(cancel);
}

void CWizard::Form_QueryUnload(bool& cancel) {
  cancel = false;
  // The controller may refuse the close; without a controller, the frame always closes.
  if (m_client) m_client->OnCancel(cancel);
  if (cancel) return;
  finish();
  Form_Unload();
}

void CWizard::Form_Unload() {
  // A close agreed in the middle of a step leaves the pages to the frame's end: the step's code
  // is still running in one of them.
  if (!m_busy) {
    // releasePage moves each page into m_released, so the pages outlive this call.
    for (PageEntry& page : m_pages) releasePage(page);
    m_pages.clear();
  }
  m_view.endProgram();
}

void CWizard::finish() {
  // Settings are saved and the port closed however the program ends, in the middle of a step
  // too; only the pages wait, since the step's code is still running in one of them.
  if (m_shutdown) std::exchange(m_shutdown, nullptr)();
  if (m_busy) return;
  if (IWizardPage* current = PageHandle(m_currentStep)) m_view.hidePage(*current);
  for (PageEntry& page : m_pages) {
    // Only hosted pages are unhosted and released here; pages that were never shown stay in
    // m_pages until Form_Unload.
    if (page.Hosted && page.Page) {
      m_view.unhostPage(*page.Page);
      releasePage(page);
    }
  }
  m_client = nullptr;
}

void CWizard::releasePage(PageEntry& entry) {
  if (entry.Page) m_released.push_back(std::move(entry.Page));
}
