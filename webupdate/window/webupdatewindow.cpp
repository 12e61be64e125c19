/*
 * Binds the web updates window's widgets to a WebUpdateSession and serves as that session's
 * ProgressView, so the session's progress lands in the label over the bar and in the bar's fill.
 * Form_Load shows the window modally, lets the session fetch the catalogue, fills the grid and
 * then offers a program update; openWebUpdateWindow enters exec only when Form_Load returns true.
 * Events are processed while files arrive, so the flags m_loading, m_busy, m_closedWhileLoading
 * and m_ended decide what a click or a close may do meanwhile. done() records the current row's
 * name, which openWebUpdateWindow returns.
 */
#include "webupdate/window/webupdatewindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "platform/host.h"
#include "platform/prompter.h"
#include "platform/window/helpviewer.h"
#include "platform/window/nightlook.h"
#include "platform/window/qttext.h"

namespace {

constexpr int kBarSteps = 1000;
// Row backgrounds set in FillGrid: white for entries on disk, orange for entries only on the
// server.
const QColor kLocalColour(255, 255, 255);
const QColor kRemoteColour(255, 192, 128);  // light orange

// The hourglass while the window works.
class WaitCursor {
 public:
  // The override cursor is set here and restored by the destructor, so each scoped block in
  // Form_Load, offerProgramUpdate and cmdDownload_Click gives the normal cursor back when the
  // block ends.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// The session gets the window itself as its ProgressView while every widget pointer is still null;
// the widgets exist only once this body has run, so no progress may be reported before
// construction ends.
frmWebUpdate::frmWebUpdate(WebUpdateContext context, std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), m_session(std::move(context), *this), m_endProgram(std::move(endProgram)) {
  setWindowTitle(QString::fromLatin1(kCaption));
  auto* frame1 = new QGroupBox(this);
  m_grid = new QTableWidget(frame1);
  m_grid->setAccessibleName(QStringLiteral("Firmware files on disk and on the server"));
  giveClearFocusFrame(*m_grid);
  // Whole rows, one at a time, not editable: the current row alone names the entry that Download
  // and Remove act on.
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->verticalHeader()->setVisible(false);
  (new QVBoxLayout(frame1))->addWidget(m_grid);

  m_skipped = new QLabel(this);
  m_skipped->setWordWrap(true);
  // Plain text, so catalogue lines are never read as markup; showSkippedLines shows the label only
  // when there are lines.
  m_skipped->setTextFormat(Qt::PlainText);
  m_skipped->setAccessibleName(QStringLiteral("Skipped in the list of updates"));
  m_skipped->hide();

  auto* frame2 = new QGroupBox(this);
  m_description = new QPlainTextEdit(frame2);
  m_description->setAccessibleName(QStringLiteral("Firmware description"));
  m_description->setReadOnly(true);
  (new QVBoxLayout(frame2))->addWidget(m_description);

  m_bar = new QProgressBar(this);
  m_bar->setAccessibleName(QStringLiteral("Progress"));
  m_bar->setRange(0, kBarSteps);
  // The bar draws no text of its own; m_pacifier below carries the words.
  m_bar->setTextVisible(false);
  // The percentage label lies exactly over the bar.
  m_pacifier = new QLabel(m_bar);
  m_pacifier->setAlignment(Qt::AlignCenter);
  auto* barLayout = new QHBoxLayout(m_bar);
  // With zero margins the label fills the bar, so text and fill share the same space.
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addWidget(m_pacifier);

  m_download = new QPushButton(QStringLiteral("Download"), this);
  m_remove = new QPushButton(QStringLiteral("Remove"), this);
  m_done = new QPushButton(QStringLiteral("Done"), this);
  m_help = new QPushButton(QStringLiteral("Help"), this);
  // Only Done keeps the dialog's auto-default behaviour, so Return never starts a download, a
  // removal or the help.
  m_download->setAutoDefault(false);
  m_remove->setAutoDefault(false);
  m_help->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {m_download, m_remove, m_done, m_help}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  // The grid gets three parts of the spare height and the description two.
  layout->addWidget(frame1, 3);
  layout->addWidget(m_skipped);
  layout->addWidget(frame2, 2);
  layout->addWidget(m_bar);
  layout->addLayout(buttons);
  resize(560, 460);

  connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { ShowSelectedEntry(); });
  // Clicking the row that is already current does not change the current cell, so cellClicked is
  // needed to show it again, which also clears a leftover "Download Complete".
  connect(m_grid, &QTableWidget::cellClicked, this, [this] { ShowSelectedEntry(); });
  connect(m_download, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
  connect(m_remove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
  connect(m_done, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_help, &QPushButton::clicked, this, [] { ShowHelp("WebUpdates.htm"); });
  // F1, the help key of every desktop, as the Help button.
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [] { ShowHelp("WebUpdates.htm"); });
}

bool frmWebUpdate::Form_Load() {
  m_loading = true;
  const AppSettings& settings = m_session.context().settings;
  // With a site other than the default, the title names the domain in use.
  if (settings.gURL != settings.gDefaultURL) {
    setWindowTitle(
        latin1Text("Web Updates [" + settings.DomainName + settings.DomainPath + settings.DomainDir + "]"));
  }
  // Centred on the primary screen; without one the window stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  // Modal from the first moment: while the catalogue loads, the wizard behind accepts nothing.
  setWindowModality(Qt::ApplicationModal);
  show();
  // Both stay off until a row is chosen; showButtonsFor enables one of them.
  m_download->setEnabled(false);
  m_remove->setEnabled(false);
  m_session.resetProgress();
  // A slow server may keep the list for a minute: the window says what it waits for.
  setProgressText(kFetching);
  {
    // The cursor is given back before any question of the update offer is asked.
    WaitCursor hourglass;
    // The result is not needed here: on failure the session has already told the user, and the
    // grid shows the files on disk only.
    m_session.loadFiles();
    FillGrid();
    showSkippedLines();
  }
  m_loading = false;
  // done() ran during the fetch (Done, Escape or the close button while events were processed), so
  // exec must not show the window again.
  if (m_closedWhileLoading) return false;
  m_session.resetProgress();
  m_session.context().host.processEvents();
  offerProgramUpdate();
  // m_ended is set once a program update has started; the window is then not opened with exec.
  return !m_ended;
}

void frmWebUpdate::offerProgramUpdate() {
  if (!m_session.CheckProgramUpdates()) return;
  Prompter& prompter = m_session.context().prompter;
  // A file under /usr is the package manager's to replace, never ours.
  if (m_session.context().environment.installed) {
    // An installed program is only told that a newer version is out, never offered the download.
    prompter.ask({PromptKind::PackageUpdate, m_session.packageUpdateNotice()}, PromptIcon::Information);
    return;
  }
  Host& host = m_session.context().host;
  if (prompter.ask({PromptKind::ProgramUpdateOffer, m_session.programUpdateOffer()}, PromptIcon::Question,
                   PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  // Done stays off while the update downloads, so the window cannot be closed halfway.
  m_done->setEnabled(false);
  host.processEvents();
  // Visible, so the progress of the downloads can be seen.
  show();
  repaint();
  host.processEvents();
  bool installed;
  {
    WaitCursor hourglass;
    installed = m_session.InstallProgramUpdates();
  }
  if (installed) {
    // Set before endProgram; if endProgram returns, Form_Load still returns false.
    m_ended = true;
    if (m_endProgram) m_endProgram();
    return;
  }
  prompter.ask({PromptKind::ProgramUpdateFailed, WebUpdateSession::kUpdateError}, PromptIcon::Exclamation);
  // Hidden after the failure; Form_Load then returns true and exec shows the window again.
  hide();
  m_session.resetProgress();
  m_done->setEnabled(true);
}

void frmWebUpdate::FillGrid() {
  // Blocking the grid's signals keeps the rebuild from calling ShowSelectedEntry; callers refresh
  // the description and buttons themselves.
  const QSignalBlocker quiet(m_grid);
  // The current row is kept when it still exists: removing row 2 of 3 leaves no current row here,
  // and cmdRemove_Click picks the new last row.
  const int current = m_grid->currentRow();
  const std::vector<WebFileEntry>& files = m_session.files();
  // clear() drops the headers too, so they are set again below.
  m_grid->clear();
  m_grid->setColumnCount(4);
  m_grid->setHorizontalHeaderLabels({"Filename", "Date", "Size", "Location"});
  m_grid->setRowCount(static_cast<int>(files.size()));
  for (int row = 0; row < m_grid->rowCount(); ++row) {
    const WebFileEntry& entry = files[static_cast<size_t>(row)];
    // Names from the catalogue and names of files found only on disk are turned into text
    // differently.
    const QStringList cells = {entry.Online ? latin1Text(entry.Name) : fileNameText(entry.Name),
                               latin1Text(entry.Date), QString::number(entry.Size),
                               entry.Local ? "Local" : "Remote"};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      item->setBackground(entry.Local ? kLocalColour : kRemoteColour);
      m_grid->setItem(row, column, item);
    }
  }
  m_grid->resizeColumnsToContents();
  // The names take the room the dates, sizes and places leave: no third of the grid stays empty.
  m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Restored while signals are blocked, so the description is not reloaded here.
  if (current >= 0 && current < m_grid->rowCount()) m_grid->setCurrentCell(current, 0);
}

void frmWebUpdate::showSkippedLines() {
  QStringList lines;
  for (const std::string& line : m_session.skippedLines())
    lines.append(latin1Text(WebUpdateSession::skippedLineText(line)));
  // One skipped line per text line; an empty list hides the label.
  m_skipped->setText(lines.join(QLatin1Char('\n')));
  m_skipped->setVisible(!lines.isEmpty());
}

int frmWebUpdate::currentEntry() const {
  const int row = m_grid->currentRow();
  // The grid can hold more rows than the list after a removal, so a row past the list's end counts
  // as none.
  return row >= 0 && row < static_cast<int>(m_session.files().size()) ? row : -1;
}

void frmWebUpdate::showButtonsFor(int row) {
  // The row must be a valid entry; exactly one of Download and Remove is enabled, by whether the
  // file is on disk.
  const bool local = m_session.files()[static_cast<size_t>(row)].Local;
  m_download->setEnabled(!local);
  m_remove->setEnabled(local);
}

void frmWebUpdate::ShowSelectedEntry() {
  // Ignores the grid's signals while the catalogue is fetched and events run.
  if (m_loading) return;
  const int row = currentEntry();
  if (row < 0) return;
  // Clears the progress label and bar, so the outcome of an earlier download disappears when a row
  // is chosen.
  m_session.resetProgress();
  m_description->setPlainText(shownText(m_session.files()[static_cast<size_t>(row)].Description));
  showButtonsFor(row);
}

void frmWebUpdate::cmdDownload_Click() {
  const int row = currentEntry();
  if (row < 0) return;
  // Nothing may change the list while the file arrives: events run meanwhile.
  for (QWidget* control : std::initializer_list<QWidget*>{m_download, m_remove, m_done, m_grid})
    control->setEnabled(false);
  // While m_busy is set, reject() ignores Escape and the close button.
  m_busy = true;
  m_session.context().host.processEvents();  // the list shows itself closed before the file comes
  bool downloaded = false;
  {
    WaitCursor hourglass;
    downloaded = m_session.Download(static_cast<size_t>(row));
    // The grid is rebuilt only on success, when the entry has become local.
    if (downloaded) FillGrid();
  }
  m_busy = false;
  m_grid->setEnabled(true);
  // Read again after FillGrid; without a current entry Download and Remove stay off.
  const int current = currentEntry();
  if (current >= 0)
    m_description->setPlainText(shownText(m_session.files()[static_cast<size_t>(current)].Description));
  // Set last, after the description, so nothing resets the outcome before the user sees it.
  setProgressText(downloaded ? WebUpdateSession::kDownloadComplete : WebUpdateSession::kDownloadFailed);
  if (current >= 0) showButtonsFor(current);
  m_done->setEnabled(true);
}

void frmWebUpdate::cmdRemove_Click() {
  const int row = currentEntry();
  if (row < 0) return;
  // Off while the question is asked; it is turned back on below and then set by ShowSelectedEntry
  // to fit the entry.
  m_remove->setEnabled(false);
  switch (m_session.Remove(static_cast<size_t>(row))) {
    case WebUpdateSession::RemoveResult::EntryGone: {
      m_description->clear();
      // The count after the entry left the list: with 3 entries and row 2 removed it is 2, so row
      // 2 >= 2 moves the selection to row 1; removing row 0 keeps row 0, now the next entry.
      const int count = static_cast<int>(m_session.files().size());
      FillGrid();
      // The last row went: the selection moves up to the new last row.
      if (count > 0) {
        const QSignalBlocker quiet(m_grid);
        m_grid->setCurrentCell(row >= count ? count - 1 : row, 0);
      }
      break;
    }
    case WebUpdateSession::RemoveResult::Removed:
      FillGrid();
      break;
    case WebUpdateSession::RemoveResult::Kept:
      break;
  }
  m_remove->setEnabled(true);
  // An empty list, or a row past its end, leaves nothing to download or remove.
  if (currentEntry() < 0) {
    // Nothing left to act on.
    m_download->setEnabled(false);
    m_remove->setEnabled(false);
  }
  // Reloads the description and sets the buttons for the row now current, whatever Remove
  // returned.
  ShowSelectedEntry();
}

void frmWebUpdate::setProgressText(const std::string& text) {
  m_pacifier->setText(latin1Text(text));
  // Repainted at once, because the callers keep working without returning to the event loop.
  m_pacifier->repaint();
}

void frmWebUpdate::setProgressFraction(double fraction) {
  // A fraction of 0.25 fills 250 of the bar's 1000 steps.
  m_bar->setValue(static_cast<int>(std::lround(fraction * kBarSteps)));
}

void frmWebUpdate::done(int result) {
  // A close during the fetch stops the request and makes Form_Load return false.
  if (m_loading) {
    // Done or Cancel while the list is fetched: the request ends now and the window for good.
    m_closedWhileLoading = true;
    m_session.stop();
  }
  const int row = currentEntry();
  // Taken before the dialog closes; empty when no valid row is current.
  m_firmwareText = row >= 0 ? m_session.files()[static_cast<size_t>(row)].Name : std::string();
  QDialog::done(result);
}

void frmWebUpdate::reject() {
  // The download works on its entry to the end; the window closes afterwards.
  if (m_busy) return;
  QDialog::reject();
}

std::string openWebUpdateWindow(QWidget* owner, WebUpdateContext context, std::function<void()> endProgram) {
  // The window lives on the stack; exec runs only when Form_Load found the window still wanted.
  frmWebUpdate window(std::move(context), std::move(endProgram), owner);
  if (window.Form_Load()) window.exec();
  return window.FirmwareText();
}
