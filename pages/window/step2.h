#pragma once

#include <QStringList>

#include "pages/portlist.h"
#include "wizard/window/wizardpagewidget.h"

class QComboBox;
class QLabel;
class QTimer;
struct ProgramState;

// The ports of the port list that exist on this machine, with their devices and descriptions.
std::vector<PortListEntry> systemSerialPorts();

// The port page (step 2, key "Two"): the user picks the serial port of the hand control, or
// "None" to go on without one. Leaving forward with a port opens it and checks that the hand
// control answers in programming mode, refusing the step when it does not; going back to the
// welcome page closes the port.
class Step2 : public WizardPageWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHeading = "Choose a COM port";
  static constexpr const char* kInstructions =
      "Make sure you choose the COM port that is attached to the bottom of your Hand Control and that you "
      "are "
      "using the proper serial cable.  The telescope mount should also be powered On.\r\n"
      "\r\n"
      "Note: Choose None if you are not connected to a Hand Control right now but would like to check for "
      "Web "
      "Updates on the Next screen.";

  // `ports` tells which serial ports exist; it is asked each time the list is rebuilt.
  Step2(IWizardController& controller, ProgramState& state, PortLister ports = systemSerialPorts);

  void Form_Load() override;
  void BeforePageShow(CWizard& wizard, int currentStep) override;
  void BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) override;

  QLabel* Label1() const { return m_heading; }
  QComboBox* cboComPort() const { return m_ports; }
  QLabel* Label2() const { return m_instructions; }

  // How often the list looks for adapters plugged in or pulled out while the page is shown.
  static constexpr int kHotPlugIntervalMs = 1000;
  // Lists the ports that exist now, keeping the selection when its port is still there.
  void refreshPortList();

 private:
  void fillPortList();
  void showPortList(const std::string& selected);
  QStringList shownTexts() const;
  void leaveForward(CWizard& wizard, bool& cancel);

  ProgramState& m_state;
  PortLister m_lister;
  QLabel* m_heading = nullptr;
  QComboBox* m_ports = nullptr;
  QLabel* m_instructions = nullptr;
  QTimer* m_hotPlug = nullptr;
};
