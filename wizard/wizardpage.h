#pragma once

class CWizard;

// A page of the wizard: one step's window, hosted by the frame `CWizard` in its page area.
//
// How to write a page for the Qt program:
//   - Derive from `WizardPageWidget` (wizard/wizardpagewidget.h). It is a borderless QWidget that
//     implements this interface, previews every key released in the page and passes it to the
//     frame's `TranslateKey` (Enter moves on, Escape asks to close, Alt+arrows step). Take the
//     `IWizardController&` in your constructor and hand it to the base; reach the frame through
//     `controller().WizardHandle()` (to read `CurrentStep`, set `Frozen`, or change the terminate
//     button through `cmdTerminate()`).
//   - Give the page its fixed size in the constructor (`setFixedSize`): the frame lays itself out
//     around that size and re-centres itself when a step changes it.
//   - Build the page's controls in the constructor or in `Form_Load`; do the page's work in
//     `BeforePageShow` (fill it) and `BeforePageHide` (check it, refuse the step).
//   - Register the page in app/main.cpp with its key ("Two", "Three", ...): one line.
//
// The frame owns the page from `AddPage` on. It calls `Form_Load` once, when the page is first
// shown, and keeps the page (hidden, not destroyed) while other pages are current, until the
// wizard finishes. A page never deletes itself and never re-parents its own window.
class IWizardPage {
 public:
  virtual ~IWizardPage() = default;

  // Called before the page becomes visible and current. `currentStep` is the frame's current
  // step at the moment of the call, that is the step being left: 0 when the wizard starts.
  // `wizard.CurrentStep()` still reads that old step here.
  virtual void BeforePageShow(CWizard& wizard, int currentStep) = 0;

  // Called before the page is hidden to make room for the page of step `nextStep` (lower or
  // higher than the page's own step). Set `cancel` to true (it enters false) to refuse the
  // step: the page stays shown and nothing else of the step happens. A page that refuses shows
  // its own message first (through the Prompter).
  virtual void BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) = 0;

  // The page's load handler: runs once, when the frame hosts the page for its first showing,
  // before its first `BeforePageShow`. The default does nothing.
  virtual void Form_Load() {}
};
