/*
 * Builds the wizard frame and its pages, then answers the frame's Help and close requests. During
 * an operation, a close request becomes a stop request and only changes the terminate button;
 * otherwise the user must confirm the exit. Stop signals take the same stop path without asking.
 */
#include "app/wizardcontroller.h"

#include "diag/tracefile.h"
#include "engine/programstate.h"
#include "platform/prompter.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"

CWizardController::CWizardController(ProgramState& state, Prompter& prompter, TraceFile& trace,
                                     const std::vector<PageRegistration>& pages, ControllerServices services)
    : m_state(state), m_prompter(prompter), m_trace(trace), m_services(std::move(services)) {
  m_trace.OpenDebugLog(m_services.traceFolder);
  m_window = std::make_unique<WizardWindow>();
  CWizard& wizard = WizardHandle();
  // These are set before AddPage and Start, so the frame has them from its first page on.
  wizard.SetShutdown(m_services.appShutdown);
  wizard.SetClientHandle(this);
  for (const PageRegistration& page : pages) wizard.AddPage(page.create(*this), page.key);
  wizard.Start();
}

CWizardController::~CWizardController() = default;

CWizard& CWizardController::WizardHandle() { return m_window->wizard(); }

void CWizardController::OnRequestHelp() {
  const int step = WizardHandle().CurrentStep();
  // Only steps 1 to 4 have topics; for example, step 3 shows "Step3.htm".
  if (step < 1 || step > 4) return;
  if (m_services.showHelp) m_services.showHelp("Step" + std::to_string(step) + ".htm");
}

void CWizardController::OnCancel(bool& cancel) {
  if (const StopRequest request = requestStop(m_state.flags); request != StopRequest::Nothing) {
    // Programming asks the user itself at its next check, and stops or restores the button.
    cancel = true;
    showCancelPending(request);
    return;
  }
  const PromptAnswer answer =
      m_prompter.askYesOrKeep({PromptKind::ExitProgram, "Are you sure you want to Exit the program?"},
                              PromptIcon::Question, PromptAnswer::Yes);
  // Any answer but Yes keeps the program open; the trace log closes only when the exit is
  // confirmed.
  cancel = answer != PromptAnswer::Yes;
  if (!cancel) m_trace.CloseDebugLog();
}

StopRequest CWizardController::OnStopSignal(int signal) {
  const StopRequest request = requestStop(m_state.flags, signal);
  showCancelPending(request);
  return request;
}

void CWizardController::showCancelPending(StopRequest request) {
  if (request == StopRequest::Nothing) return;
  // Only programming relabels the button to "Wait..."; any other stop request only disables it.
  if (request == StopRequest::Programming) WizardHandle().cmdTerminate().setCaption("Wait...");
  WizardHandle().cmdTerminate().setEnabled(false);
}
