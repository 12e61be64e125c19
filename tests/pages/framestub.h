#pragma once

#include <QPushButton>

#include "wizard/window/wizardpagewidget.h"
#include "wizard/window/wizardwindow.h"
#include "wizard/wizard.h"
#include "wizard/wizardcontroller.h"

// A page that only holds a place in the wizard (the welcome and the program page).
class PlaceholderPage : public WizardPageWidget {
 public:
  explicit PlaceholderPage(IWizardController& controller) : WizardPageWidget(controller) {
    setFixedSize(299, 182);
  }
  void BeforePageShow(CWizard&, int) override {}
  void BeforePageHide(CWizard&, int, bool&) override {}
};

// A controller for page tests: it lets every step happen, refuses (and counts) every close, and
// gives the tests verbs on the real frame window. The fixture owns the window (declared after the state its
// pages point at, so the pages go first) and hands it over through frame().
class FrameStub : public IWizardController {
 public:
  void BeforeUILoad() override {}
  void BeforeStep(int, bool&) override {}
  void AfterStep() override {}
  void OnRequestHelp() override {}
  void OnCancel(bool& cancel) override {
    ++closeRequests;
    cancel = true;
  }
  CWizard& WizardHandle() override { return frame().wizard(); }

  CWizard& wizard() { return frame().wizard(); }
  void next() { frame().buttonWidget(WizardButton::StepFwd)->click(); }
  void back() { frame().buttonWidget(WizardButton::StepBack)->click(); }
  int step() { return wizard().CurrentStep(); }

  int closeRequests = 0;

 protected:
  virtual WizardWindow& frame() = 0;
};
