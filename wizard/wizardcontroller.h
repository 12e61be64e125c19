#pragma once

class CWizard;

// The application's side of the wizard: the frame consults it around every step, on Help and on
// every request to close. Exactly one controller serves a frame (`CWizard::SetClientHandle`).
class IWizardController {
 public:
  virtual ~IWizardController() = default;

  // Meant to run before the frame becomes visible; the frame never calls it.
  virtual void BeforeUILoad() = 0;
  // Before the current page changes; `direction` is -1 (back), +1 (forward) or 0 (a jump by
  // `StepTo`). Set `cancel` (enters false) to refuse the step. During this call, and only then,
  // `wizard.SetNextStep` sends the step elsewhere.
  virtual void BeforeStep(int direction, bool& cancel) = 0;
  // After the current step has changed.
  virtual void AfterStep() = 0;
  // The Help button was pressed.
  virtual void OnRequestHelp() = 0;
  // The frame is asked to close (Exit/Finish button, Escape, close box, session end). Set
  // `cancel` (enters false) to keep the frame open.
  virtual void OnCancel(bool& cancel) = 0;
  // The frame this controller drives; pages reach the frame through it.
  virtual CWizard& WizardHandle() = 0;
};
