#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/operationflags.h"
#include "wizard/wizardcontroller.h"
#include "wizard/wizardpage.h"

class CWizard;
class Prompter;
class TraceFile;
class WizardWindow;
struct ProgramState;

// One page of the wizard as main() registers it: its key and how to make it for the controller.
struct PageRegistration {
  std::string key;
  std::function<std::unique_ptr<IWizardPage>(IWizardController&)> create;
};

// The program's services the controller calls out to.
struct ControllerServices {
  // Shows a help topic ("Step1.htm" .. "Step4.htm").
  std::function<void(const std::string& topic)> showHelp;
  // Runs when the wizard finishes: the settings are saved and the port is closed.
  std::function<void()> appShutdown;
  // Where the trace file is created: the folder current at launch when empty.
  std::string traceFolder;
};

// The application's side of the wizard. Creating it opens the trace file, builds the frame,
// registers the pages in order and starts the frame on page 1. It maps Help to the current
// page's topic and decides every close request: a cancel request while programming or
// verifying, otherwise the user's confirmation.
class CWizardController : public IWizardController {
 public:
  CWizardController(ProgramState& state, Prompter& prompter, TraceFile& trace,
                    const std::vector<PageRegistration>& pages, ControllerServices services);
  ~CWizardController() override;

  void BeforeUILoad() override {}
  void BeforeStep(int, bool&) override {}
  void AfterStep() override {}
  void OnRequestHelp() override;
  void OnCancel(bool& cancel) override;
  CWizard& WizardHandle() override;

  WizardWindow& window() { return *m_window; }

  // A stop signal (SIGTERM, SIGHUP, Ctrl+C) during an operation, taken as a click on Cancel
  // without the confirmation: nobody may be there to give it. Returns what it stops.
  StopRequest OnStopSignal(int signal);

 private:
  // The terminate button while a cancel request waits for the operation's next check.
  void showCancelPending(StopRequest request);

  ProgramState& m_state;
  Prompter& m_prompter;
  TraceFile& m_trace;
  ControllerServices m_services;
  std::unique_ptr<WizardWindow> m_window;  // the frame, mWizard, with its window
};
