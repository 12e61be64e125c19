#pragma once

#include <optional>

#include "engine/operationcontrol.h"
#include "engine/verification.h"
#include "wizard/window/wizardpagewidget.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct ProgramState;

// The program and verify page (step 4, key "Four"): shows the chosen firmware file and the
// status of file and hand control, and runs programming, verification and a status refresh.
// While one runs, navigation is frozen, the page's buttons are disabled, the frame's terminate
// button reads "Cancel" (a click asks the engine to stop), and the progress label, the bar and
// the frame's caption follow the operation; afterwards the page restores all of them.
class Step4 : public WizardPageWidget {
  Q_OBJECT

 public:
  static constexpr const char* kInstructions =
      "The firmware selected for upgrading is shown below.\r\n\r\n"
      "Click on Begin Programming to upgrade the hand control.\r\n\r\n"
      "Click on Verify Firmware to confirm that the firmware is programmed correctly.";
  static constexpr const char* kDeterminingStatus = "Determining Status ...";
  // Asked before programming when the setting BACKUPFIRST is on.
  static constexpr const char* kBackupQuestion =
      "Save the hand control's current firmware before it is erased?\r\n\r\n"
      "Reading it back takes about 14 minutes at 19 200 baud. The copy is kept in the program's "
      "folder and appears in the firmware list, so you can program it again later.\r\n\r\n"
      "Yes: save it, then program.  No: program without a copy.  Cancel: do nothing.";
  static constexpr const char* kBackupNotSaved =
      "The copy of the hand control's firmware could not be saved in the program's folder, so "
      "nothing was erased.";
  static constexpr const char* kProgrammingComplete = OperationControl::kProgrammingComplete;
  static constexpr const char* kContentsIdentical = OperationControl::kContentsIdentical;

  // `state` must outlive the page; its link talks to the hand control.
  Step4(IWizardController& controller, ProgramState& state);

  void BeforePageShow(CWizard& wizard, int currentStep) override;
  void BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) override;
  void Form_Load() override;

  void cmdProgram_Click();
  void cmdVerify_Click();
  void cmdRefresh_Click();

  QLabel* Label1() const { return m_label1; }
  QLabel* lblFirmware() const { return m_lblFirmware; }
  QPlainTextEdit* txtStatus() const { return m_txtStatus; }
  QPushButton* cmdProgram() const { return m_cmdProgram; }
  QPushButton* cmdVerify() const { return m_cmdVerify; }
  QPushButton* cmdRefresh() const { return m_cmdRefresh; }
  QLabel* lblPacifier() const { return m_lblPacifier; }
  QProgressBar* progressBar() const { return m_progressBar; }
  // Under the bar: the time left while an operation runs, then the last operation's result.
  QLabel* lblResult() const { return m_lblResult; }

 private:
  CWizard& wizard();
  // Freezes the frame and disables the page's buttons, or the reverse.
  void setBusy(bool busy);
  void setStatusText(const std::string& text);
  void showDeterminingStatus();
  void resetProgress();
  // Back to idle after an operation: frame title, terminate button "Finish" and enabled.
  void endOperation();
  // Pings the hand control; when it is silent, shows the programming-mode instructions and
  // returns to idle. True when it answered.
  bool handControlAnswers();
  // With the user's consent, reads the hand control's firmware back and saves it. True when
  // programming may go on (saved, or declined); false when nothing may be erased.
  bool backUpFirst();
  void showResult(const OperationResult& result);
  // The status report, with the last operation on this hand control when the history has one.
  std::string statusReport() const;
  // The strength the user wants, or none.
  std::optional<VerifyStrength> chooseStrength();

  ProgramState& m_state;
  QLabel* m_label1 = nullptr;
  QLabel* m_lblFirmware = nullptr;
  QPlainTextEdit* m_txtStatus = nullptr;
  QPushButton* m_cmdProgram = nullptr;
  QPushButton* m_cmdVerify = nullptr;
  QPushButton* m_cmdRefresh = nullptr;
  QLabel* m_lblPacifier = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QLabel* m_lblResult = nullptr;
};
