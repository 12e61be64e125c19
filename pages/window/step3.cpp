/*
 * Lists the firmware files of one folder and keeps the engine's firmware image loaded from
 * whichever entry is selected, showing its description and a status report beside it. The web
 * update window, the file chooser and a drop onto the page all end by rebuilding the list through
 * FillFirmwareList, which selects an entry and so loads it. BeforePageShow fills the list only
 * when arriving from the port page. Going forward re-checks port, selection, file, link, hand
 * control and release in that order, and any refusal leaves navigation unfrozen and the page
 * shown.
 */
#include "pages/window/step3.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/operationcontrol.h"
#include "engine/programstate.h"
#include "firmwarefolder/firmwarefolder.h"
#include "pages/firmwareimport.h"
#include "pages/firmwarelist.h"
#include "pages/window/hcerror.h"
#include "pages/window/pagelook.h"
#include "platform/programfolder.h"
#include "platform/prompter.h"
#include "platform/window/nightlook.h"
#include "wizard/wizard.h"

namespace {

QPlainTextEdit* makeTextBox(QWidget* page, const QRect& geometry) {
  auto* box = new QPlainTextEdit(page);
  box->setGeometry(geometry);
  // The page writes these boxes and never reads them back; the user may select and copy.
  box->setReadOnly(true);
  // A firmware file dropped on them goes to the page.
  box->setAcceptDrops(false);
  return box;
}

// The one local file a drag carries; empty for anything else.
std::string droppedFile(const QMimeData* data) {
  // Anything but exactly one local file gives an empty result: two files dragged together, a web
  // link or text all count as nothing, so the page does not accept them. QFile::encodeName turns
  // the path into the local 8-bit form that the std::string engine calls use.
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) return {};
  return QFile::encodeName(data->urls().first().toLocalFile()).toStdString();
}

// A cancelled dialog returns an empty QString, which becomes an empty path that cmdBrowse_Click
// ignores. The filter lists three spellings of ".bin" because file systems that match case would
// otherwise hide some of them.
std::string chooseWithDialog(QWidget* parent) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a firmware file"), QDir::homePath(),
                                   QStringLiteral("Firmware files (*.bin *.BIN *.Bin);;All files (*)"));
  return path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString();
}

}  // namespace

// An empty `folder` falls back to programFolder(), so every file name in m_files is taken relative
// to m_folder.
Step3::Step3(IWizardController& controller, ProgramState& state, Prompter& prompter,
             WebUpdateWindow webUpdate, std::string folder)
    : WizardPageWidget(controller),
      m_state(state),
      m_prompter(prompter),
      m_webUpdate(std::move(webUpdate)),
      m_folder(folder.empty() ? programFolder() : std::move(folder)) {
  // One row more than the documented page, for "Browse...": still within the splash's height.
  makeGreyPage(*this, 6975, 3090);
  useSmallPageFont(*this);
  // Up to the button: the page's font fits there, where the documented width made it smaller.
  m_label = makeWhiteLabel(this, twipsRect(120, 120, 1992, 252));
  m_label->setText(QStringLiteral("Choose Firmware or ....."));
  fitTextToLabel(m_label);
  m_webUpdateButton = makePageButton(this, "Download via the Web", twipsRect(2160, 120, 2292, 252));
  m_list = new QListWidget(this);
  m_list->setGeometry(twipsRect(120, 360, 4332, 1230));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setAccessibleName(QStringLiteral("Firmware files"));
  m_list->setAccessibleDescription(QStringLiteral("The firmware files in the program's folder"));
  giveClearFocusFrame(*m_list);
  m_label->setBuddy(m_list);
  m_description = makeTextBox(this, twipsRect(120, 1800, 4332, 852));
  m_status = makeTextBox(this, twipsRect(4680, 120, 2172, 2172));
  m_description->setAccessibleName(QStringLiteral("Firmware description"));
  m_description->setAccessibleDescription(QStringLiteral("What came with the selected firmware file"));
  m_status->setAccessibleName(QStringLiteral("Status"));
  m_status->setAccessibleDescription(QStringLiteral("The selected file and the hand control, side by side"));
  m_refreshButton = makePageButton(this, "Refresh Status", twipsRect(4680, 2388, 2172, 252));
  m_browseButton = makePageButton(this, "Browse...", twipsRect(120, 2760, 1500, 252));
  // The default chooser opens the file dialog; setFileChooser can replace it, and cmdBrowse_Click
  // calls whichever is set.
  m_chooseFile = [this] { return chooseWithDialog(this); };
  setAcceptDrops(true);

  // itemSelectionChanged also fires when the selection is cleared, and then selectedEntry() is -1,
  // so no file is loaded.
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
    if (selectedEntry() >= 0) lstFirmware_Click();
  });
  connect(m_refreshButton, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
  connect(m_webUpdateButton, &QPushButton::clicked, this, [this] { cmdWebUpdate_Click(); });
  connect(m_browseButton, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
}

// Returns -1 when nothing is selected or the selected row has no matching file name, so callers
// can index m_files only after checking for a value of 0 or more.
int Step3::selectedEntry() const {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  if (selected.isEmpty()) return -1;
  const int row = m_list->row(selected.first());
  return row < static_cast<int>(m_files.size()) ? row : -1;
}

// `entry` must already be a valid index into m_files; callers take it from selectedEntry() after
// checking it is not negative.
std::string Step3::fullName(int entry) const { return m_folder + "/" + m_files[static_cast<size_t>(entry)]; }

void Step3::showStatus() {
  showStatusReport(m_status, GetStatusText(m_state), m_state.gFirmwareFile);
  fitTextToBox(m_status);
}

// The clear is made inside a signal blocker, so emptying the list reports no selection change.
void Step3::FillFirmwareList(const std::string& nameToSelect) {
  {
    const QSignalBlocker quiet(m_list);
    m_list->clear();
  }
  m_files = listFirmwareFiles(m_folder);
  for (const std::string& name : m_files) m_list->addItem(fileNameText(name));
  if (m_files.empty()) return;
  // Each selection loads its file, so the image always belongs to the entry shown selected.
  m_list->setCurrentRow(0);
  const int wanted = findFirmwareFile(m_files, nameToSelect);
  if (wanted > 0) m_list->setCurrentRow(wanted);
}

// The file name goes into gFirmwareFile before loading, so the status report describes the entry
// just chosen. The load result feeds the description box even when the file was refused.
// Unfreezing at the end releases the freeze set by BeforePageShow while it fills the list.
void Step3::lstFirmware_Click() {
  const int entry = selectedEntry();
  if (entry < 0) return;
  const std::string path = fullName(entry);
  m_state.gFirmwareFile = m_files[static_cast<size_t>(entry)];
  const LoadFirmwareResult code = m_state.FirmwareImage.LoadFirmwareFile(path);
  showText(m_description, firmwareDescription(code, path));
  showText(m_status, kDeterminingStatus);
  showStatus();
  controller().WizardHandle().SetFrozen(false);
}

// Navigation and both buttons are locked for the whole query. With a link open, OperationControl
// asks the hand control; without one, RefreshHCStatus builds the report without it.
void Step3::cmdRefresh_Click() {
  CWizard& wizard = controller().WizardHandle();
  wizard.SetFrozen(true);
  m_refreshButton->setEnabled(false);
  m_webUpdateButton->setEnabled(false);
  showText(m_status, kDeterminingStatus);
  if (m_state.link) {
    static_cast<void>(OperationControl(m_state).askStatus());  // the report says what came of it
  } else {
    RefreshHCStatus(m_state);
  }
  showStatus();
  m_webUpdateButton->setEnabled(true);
  m_refreshButton->setEnabled(true);
  wizard.SetFrozen(false);
}

// The button stays disabled while the modal window is open. Its result lacks the extension, so
// ".bin" is appended before the list is rebuilt and searched for it.
void Step3::cmdWebUpdate_Click() {
  if (!m_webUpdate) return;
  m_webUpdateButton->setEnabled(false);
  const std::string firmwareText = m_webUpdate();
  // Downloads appear and removed files vanish; the firmware last chosen there is selected.
  FillFirmwareList(firmwareText + ".bin");
  m_webUpdateButton->setEnabled(true);
}

void Step3::cmdBrowse_Click() {
  const std::string path = m_chooseFile();
  if (!path.empty()) bringIn(path);
}

// An empty name from bringFirmwareIntoFolder means nothing was brought in, and the list and its
// selection stay as they were.
void Step3::bringIn(const std::string& path) {
  const std::string name = bringFirmwareIntoFolder(path, m_folder, m_prompter);
  if (!name.empty()) FillFirmwareList(name);
}

// Only an accepted drag enter leads Qt to deliver the drop, so the test here decides which drags
// show a drop cursor.
void Step3::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void Step3::dropEvent(QDropEvent* event) {
  const std::string path = droppedFile(event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  bringIn(path);
}

// A currentStep other than 2, such as a return from the programming page, keeps the list and its
// selection and only refreshes the status.
void Step3::BeforePageShow(CWizard& wizard, int currentStep) {
  if (currentStep != 2) {
    showStatus();
    return;
  }
  m_state.link->host().processEvents();
  wizard.SetFrozen(true);
  // A file given at start-up is selected; otherwise the first. A copy: selecting the first entry
  // on the way changes gFirmwareFile.
  const std::string givenFile = m_state.gFirmwareFile;
  FillFirmwareList(givenFile);
  showStatus();
  wizard.SetFrozen(false);
}

// Used after navigation has been frozen, so every refusal from that point also unfreezes it.
void Step3::refuse(CWizard& wizard, bool& cancel) {
  wizard.SetFrozen(false);
  cancel = true;
}

// Going back clears the chosen file, so the next arrival from the port page copies an empty name
// and selects the first entry.
void Step3::BeforePageHide(CWizard& wizard, int nextStep, bool& cancel) {
  if (nextStep != wizard.CurrentStep() + 1) {
    m_state.gFirmwareFile.clear();
    return;
  }
  // These two checks come before the freeze, so their early returns need no unfreeze.
  if (m_state.settings.gComPort.empty()) {
    m_prompter.ask({PromptKind::NoPortChosen, kNoPort}, PromptIcon::Exclamation, PromptButtons::OK);
    cancel = true;
    return;
  }
  const int entry = selectedEntry();
  if (entry < 0) {
    m_prompter.ask({PromptKind::NoFileChosen, kNoFile}, PromptIcon::Exclamation, PromptButtons::OK);
    cancel = true;
    return;
  }
  wizard.SetFrozen(true);
  // The file is loaded again from disk at this point, so the image written later matches the file
  // as it is now and not as it was when it was clicked.
  m_state.gFirmwareFile = m_files[static_cast<size_t>(entry)];
  const LoadFirmwareResult code = m_state.FirmwareImage.LoadFirmwareFile(fullName(entry));
  if (code != kFirmwareLoaded) {
    m_prompter.ask(firmwareRefused(code, m_state.gFirmwareFile), PromptIcon::Exclamation, PromptButtons::OK);
    return refuse(wizard, cancel);
  }
  if (!m_state.link) {
    frmHCerror::showModal(this);
    return refuse(wizard, cancel);
  }
  // A replugged adapter is opened again; one still unplugged is named, not the programming mode.
  if (!OperationControl(m_state).handControlAnswers()) return refuse(wizard, cancel);
  if (!releaseAccepted(m_state, m_prompter)) return refuse(wizard, cancel);
  // On success cancel stays false, and the wizard moves on with the status refreshed and
  // navigation unfrozen.
  showText(m_status, kDeterminingStatus);
  showStatus();
  wizard.SetFrozen(false);
}
