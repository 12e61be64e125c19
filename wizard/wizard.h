#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wizard/stepref.h"
#include "wizard/wizardcontroller.h"
#include "wizard/wizardpage.h"
#include "wizard/wizardview.h"

// The frame's caption: the program's name, two spaces, "v" and major.minor.revision.
std::string frameCaption();

// One of the frame's buttons as pages and the controller may change it between steps (the
// program page turns the terminate button into "Cancel", "Wait..." or "Finish").
class WizardButtonHandle {
 public:
  WizardButtonHandle(WizardView& view, WizardButton button) : m_view(view), m_button(button) {}
  std::string caption() const { return m_view.buttonCaption(m_button); }
  void setCaption(const std::string& caption) { m_view.setButtonCaption(m_button, caption); }
  bool enabled() const { return m_view.isButtonEnabled(m_button); }
  void setEnabled(bool enabled) { m_view.setButtonEnabled(m_button, enabled); }
  bool isDefault() const { return m_view.isDefaultButton(m_button); }
  void setDefault(bool isDefault) { m_view.setDefaultButton(m_button, isDefault); }

 private:
  WizardView& m_view;
  WizardButton m_button;
};

// The wizard frame: the ordered pages, the step state machine, the button rules, keyboard
// navigation, the layout around the current page and the close sequence. It knows nothing of
// hand controls; it reports to its controller and tells its pages (see IWizardPage), and it
// drives its window only through WizardView, so all of it runs without a window system.
//
// Steps are numbered from 1. Re-entrant calls that arrive while a step runs (a click processed
// in the middle of a page's long work) are ignored: see `Busy`.
class CWizard {
 public:
  explicit CWizard(WizardView& view);
  ~CWizard();
  CWizard(const CWizard&) = delete;
  CWizard& operator=(const CWizard&) = delete;

  int LastStep() const { return m_lastStep; }
  int NextStep() const { return m_nextStep; }
  // Only while a step runs (from the controller's BeforeStep): redirects that step when
  // `step` names one. Does nothing otherwise.
  void SetNextStep(const StepRef& step);
  int CurrentStep() const { return m_currentStep; }
  // When not Busy and `step` names a step: StepTo that step.
  void SetCurrentStep(const StepRef& step);
  int StepCount() const { return m_stepCount; }
  bool Frozen() const { return m_frozen; }
  // Disables navigation while a page works (hourglass pointer); the terminate button stays
  // usable on the program page. Processes pending events once so the change shows at once.
  void SetFrozen(bool frozen);
  bool FinishedLoading() const { return m_finishedLoading; }
  bool Busy() const { return m_busy; }

  // Appends `page` with `key` (a text key, a number or nothing). A non-numeric text key that is
  // already present adds nothing: `page` is dropped and StepCount stays.
  void AddPage(std::unique_ptr<IWizardPage> page, const StepRef& key = {});
  // The page of `step`, or nullptr when it names none (or the page was released).
  IWizardPage* PageHandle(const StepRef& step) const;
  IWizardController* ClientHandle() const { return m_client; }
  // When not Busy: sets the controller; nullptr runs `finish`.
  void SetClientHandle(IWizardController* client);
  // Runs first in `finish`, once: the application's shutdown (settings saved, port closed).
  void SetShutdown(std::function<void()> shutdown) { m_shutdown = std::move(shutdown); }

  // Step numbers: the step `step` names (a number 1..StepCount or a key), or -1.
  int ResolveStep(const StepRef& step) const;
  // The first step whose key is exactly `key` (case-sensitive), or -1.
  int FindPageKey(const std::string& key) const;

  // When not Busy and `step` names a step: steps there (direction 0).
  void StepTo(const StepRef& step);
  // Loads the window, shows the first page (or `firstStep`), lays out, centres, shows the frame.
  void Start(const StepRef& firstStep = {});
  // Before the frame closes: shutdown (in the middle of a step too), then, when no step runs,
  // the pages and the controller are released.
  void finish();
  // The step state machine: `direction` -1 back, +1 forward, 0 to NextStep.
  void Step(int direction);
  // Gives the keyboard focus to the button clicked last (Next at first).
  void TransferFocus();
  // Keyboard navigation for a key released in a page: `keyCode` in Windows virtual-key codes
  // (Enter 13, Escape 27, F1 112, Left 37, Right 39), `shift` the mask 1 Shift, 2 Ctrl, 4 Alt.
  // `keyCode` becomes 0 when a button was clicked for the key.
  void TranslateKey(int& keyCode, int shift);

  WizardButtonHandle cmdTerminate() { return {m_view, WizardButton::Terminate}; }
  WizardButtonHandle button(WizardButton which) { return {m_view, which}; }
  std::optional<WizardButton> LastButton() const { return m_lastButton; }
  std::string Caption() const { return m_view.caption(); }
  void SetCaption(const std::string& caption) { m_view.setCaption(caption); }

  // The window's events.
  void cmdStepBack_Click();
  void cmdStepFwd_Click();
  void cmdHelp_Click();
  void cmdTerminate_Click();
  // Every request to close the frame; `cancel` true keeps it open.
  void Form_QueryUnload(bool& cancel);

  // Internals of a step, public for the window and for tests.
  bool SwitchPage(int from, int to);
  void RefreshButtons();
  void SetLastPageButtons();
  void SetFirstPageButtons();
  void ArrangeControls();

 private:
  struct PageEntry {
    StepRef Key;
    std::unique_ptr<IWizardPage> Page;
    bool Hosted = false;
  };

  PageEntry* entry(int step);
  const PageEntry* entry(int step) const;
  void releasePage(PageEntry& entry);
  std::optional<PixelSize> GetPageSize();
  void CenterCursorOn(std::optional<WizardButton> button);
  void Form_Unload();

  WizardView& m_view;
  std::vector<PageEntry> m_pages;
  // Pages that left the frame. They are destroyed with the frame, not at once: a page may be
  // the one whose key or button handler is closing the wizard right now.
  std::vector<std::unique_ptr<IWizardPage>> m_released;
  IWizardController* m_client = nullptr;
  std::function<void()> m_shutdown;
  int m_currentStep = -1;
  int m_lastStep = -1;
  int m_nextStep = -1;
  int m_stepCount = -1;
  bool m_frozen = false;
  bool m_finishedLoading = false;
  bool m_busy = false;
  bool m_centerOnResize = true;
  std::optional<WizardButton> m_lastButton;
};
