#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/progressview.h"
#include "webupdate/webupdatesession.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The web updates window: every firmware file on disk and on the update server in one grid,
// the selected file's description, download and removal, and on loading the offer of a newer
// program. It only binds widgets to a WebUpdateSession, which does the work.
class frmWebUpdate : public QDialog, public ProgressView {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Web Updates";
  static constexpr const char* kFetching = "Fetching the list of updates...";

  // `endProgram` ends the program at once after a program update has started (no settings
  // saved, nothing else run); in production it does not return.
  frmWebUpdate(WebUpdateContext context, std::function<void()> endProgram, QWidget* parent = nullptr);

  // The loading sequence: catalogue, files on disk, grid, then the program update check and
  // offer. False when the window is not to be shown again: the user closed it while the list
  // was fetched, or a program update was installed and `endProgram` has been called.
  bool Form_Load();

  // The name (without ".bin") in the grid's current row when the window closed; "" when no
  // row was current.
  std::string FirmwareText() const { return m_firmwareText; }

  WebUpdateSession& session() { return m_session; }
  QTableWidget* Grid() const { return m_grid; }
  QPlainTextEdit* txtDescription() const { return m_description; }
  QPushButton* cmdDownload() const { return m_download; }
  QPushButton* cmdRemove() const { return m_remove; }
  QPushButton* cmdDone() const { return m_done; }
  QPushButton* cmdHelp() const { return m_help; }
  QProgressBar* progressBar() const { return m_bar; }
  QLabel* lblPacifier() const { return m_pacifier; }
  // The catalogue's lines left out, each with why ("Skipped in the list of updates: history.bin
  // (it would replace the program's own history.txt)"); hidden when none was.
  QLabel* lblSkipped() const { return m_skipped; }

  // ProgressView: the label over the bar and the bar's fill.
  void setProgressText(const std::string& text) override;
  void setProgressFraction(double fraction) override;
  void setCaption(const std::string&) override {}

  void done(int result) override;
  void reject() override;

 private:
  void FillGrid();
  void showSkippedLines();
  void ShowSelectedEntry();
  void cmdDownload_Click();
  void cmdRemove_Click();
  void showButtonsFor(int row);
  int currentEntry() const;  // the current row's entry, or -1
  void offerProgramUpdate();

  WebUpdateSession m_session;
  std::function<void()> m_endProgram;
  bool m_loading = false;
  bool m_busy = false;  // a download is running: the window stays open
  bool m_ended = false;
  bool m_closedWhileLoading = false;
  std::string m_firmwareText;
  QTableWidget* m_grid = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QPushButton* m_download = nullptr;
  QPushButton* m_remove = nullptr;
  QPushButton* m_done = nullptr;
  QPushButton* m_help = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_pacifier = nullptr;
  QLabel* m_skipped = nullptr;
};

// Opens the web updates window modally over `owner` and returns its FirmwareText.
std::string openWebUpdateWindow(QWidget* owner, WebUpdateContext context, std::function<void()> endProgram);
