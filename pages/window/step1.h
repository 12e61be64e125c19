#pragma once

#include <array>

#include "wizard/window/wizardpagewidget.h"

class NightSwitch;
class QCheckBox;
class QLabel;

// The welcome page (step 1, key "One"): names the program and what it does and tells the user
// to press Next. No input, no checks; a box switches the night look.
class Step1 : public WizardPageWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Welcome to the Quorvin\r\nHand Control Update Program";
  static constexpr const char* kDescription =
      "This program allows you to download new firmware from the Quorvin website and update your hand "
      "control with the latest firmware available.";
  static constexpr const char* kPrompt = "Press Next to continue";

  static constexpr const char* kNightMode = "Night &mode";

  // With `night`, the page offers a box that switches between the day and the night look.
  explicit Step1(IWizardController& controller, NightSwitch* night = nullptr);

  void BeforePageShow(CWizard& wizard, int currentStep) override;
  void BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) override;

  // The page's labels, top to bottom: title, description, prompt.
  QLabel* Label1(int index) const { return m_labels.at(static_cast<size_t>(index)); }
  // The night look's box; null without a switch.
  QCheckBox* chkNightMode() const { return m_nightMode; }

 private:
  std::array<QLabel*, 3> m_labels{};
  QCheckBox* m_nightMode = nullptr;
};
