#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wizard/window/wizardpagewidget.h"

class Prompter;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct ProgramState;

// The firmware page (step 3, key "Three"): the user picks the firmware file to write. It lists
// the ".bin" files of the program's folder, loads and checks the selected one, shows its
// description and the status of file and hand control, offers the web updates window, and on
// Next checks port, file, hand control and version table before the programming page opens.
class Step3 : public WizardPageWidget {
  Q_OBJECT

 public:
  static constexpr const char* kDeterminingStatus = "Determining Status ...";
  static constexpr const char* kNoPort = "No COM port was specified!";
  static constexpr const char* kNoFile = "Please choose a firmware file";

  // Opens the web updates window modally and returns its FirmwareText: the firmware last chosen
  // there, without ".bin".
  using WebUpdateWindow = std::function<std::string()>;
  // Asks the user for a firmware file anywhere on the disk: its path, empty when none was chosen.
  using FileChooser = std::function<std::string()>;

  // Firmware files are listed from `folder` (the program's folder). Without `webUpdate` the
  // "Download via the Web" button opens nothing.
  Step3(IWizardController& controller, ProgramState& state, Prompter& prompter,
        WebUpdateWindow webUpdate = {}, std::string folder = {});

  void BeforePageShow(CWizard& wizard, int currentStep) override;
  void BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) override;

  QLabel* Label1() const { return m_label; }
  QPushButton* cmdWebUpdate() const { return m_webUpdateButton; }
  QListWidget* lstFirmware() const { return m_list; }
  QPlainTextEdit* txtFirmware() const { return m_description; }
  QPlainTextEdit* txtStatus() const { return m_status; }
  QPushButton* cmdRefresh() const { return m_refreshButton; }
  QPushButton* cmdBrowse() const { return m_browseButton; }

  // "Browse..." asks `chooser` instead of the file dialog.
  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  // Copies the firmware file at `path` into the program's folder (bringFirmwareIntoFolder) and
  // selects it in the list. The file chooser and a drop onto the page end here.
  void bringIn(const std::string& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FillFirmwareList(const std::string& nameToSelect);
  void lstFirmware_Click();
  void cmdRefresh_Click();
  void cmdWebUpdate_Click();
  void cmdBrowse_Click();

  int selectedEntry() const;
  std::string fullName(int entry) const;
  void showStatus();
  void refuse(CWizard& wizard, bool& cancel);

  ProgramState& m_state;
  Prompter& m_prompter;
  WebUpdateWindow m_webUpdate;
  std::string m_folder;
  std::vector<std::string> m_files;  // the list's entries as file names
  QLabel* m_label = nullptr;
  QPushButton* m_webUpdateButton = nullptr;
  QListWidget* m_list = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPlainTextEdit* m_status = nullptr;
  QPushButton* m_refreshButton = nullptr;
  QPushButton* m_browseButton = nullptr;
  FileChooser m_chooseFile;
};
