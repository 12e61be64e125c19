/*
 * Tests the Qt web updates window from end to end against the fixture's local server and program
 * folder. They check how catalogue entries and firmware on disk are joined into one grid, with row
 * colours and descriptions, and how Download and Remove change both the disk and the grid. They
 * also check the offer of a newer program, the package-manager notice, and the closing of the
 * window while the catalogue is still being fetched. Timers started before a blocking call inspect
 * the window while its event loop runs. The night-look tests reset that global look at the end so
 * later tests see the day look.
 */
#include "webupdate/window/webupdatewindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "platform/filetimes.h"
#include "platform/window/nightlook.h"
#include "support/redlight.h"
#include "webupdate/firmwarefiles.h"
#include "webupdatefixture.h"

namespace {

using webtest::binaryContent;
using webtest::localMidnight;
using webtest::modifiedTime;
using webtest::namesIn;

// Background of rows whose firmware is on disk ("Local").
const QColor kWhite(255, 255, 255);
// Background of rows that exist only in the catalogue ("Remote").
const QColor kLightOrange(255, 192, 128);

// The web updates window over the fixture's program folder and update server.
class WebUpdateWindowTest : public WebUpdateFixture {
 protected:
  // Builds the window and runs its loading sequence.
  frmWebUpdate& load() {
    // The end callback only counts calls, so a test can see whether installing a newer program
    // asked the program to end. Replacing the window destroys the previous one first.
    window = std::make_unique<frmWebUpdate>(context(), [this] { ++endCalls; });
    // Kept so a test can check it: it is false when loading ended the program after a program
    // update.
    loaded = window->Form_Load();
    return *window;
  }

  std::vector<std::string> row(int r) const {
    std::vector<std::string> cells;
    for (int c = 0; c < window->Grid()->columnCount(); ++c)
      cells.push_back(window->Grid()->item(r, c)->text().toStdString());
    return cells;
  }
  std::vector<std::vector<std::string>> rows() const {
    std::vector<std::vector<std::string>> all;
    for (int r = 0; r < window->Grid()->rowCount(); ++r) all.push_back(row(r));
    return all;
  }
  QColor colourOf(int r, int c) const { return window->Grid()->item(r, c)->background().color(); }
  // Selecting column 0 of the row changes the current row, and that updates the description and
  // the button states.
  void select(int r) { window->Grid()->setCurrentCell(r, 0); }
  std::string description() const { return window->txtDescription()->toPlainText().toStdString(); }
  std::string pacifier() const { return window->lblPacifier()->text().toStdString(); }

  std::unique_ptr<frmWebUpdate> window;
  bool loaded = false;
  int endCalls = 0;
};

TEST_F(WebUpdateWindowTest, TheWizardBehindAcceptsNothingWhileTheCatalogueLoads) {
  serveCatalogue({"@alpha.bin,2021-02-03,1048576,A,Alpha,1111,1,2", "Alpha line"});
  QWidget* modalWhileLoading = nullptr;
  bool looked = false;
  // Runs from the first event processing of the catalogue's transfer.
  QTimer::singleShot(0, [&] {
    looked = true;
    modalWhileLoading = QApplication::activeModalWidget();
  });
  frmWebUpdate& w = load();
  ASSERT_TRUE(looked) << "events were processed while the catalogue loaded";
  // The window itself is modal during the fetch, so the wizard behind it cannot take any input.
  EXPECT_EQ(modalWhileLoading, &w);
}

TEST_F(WebUpdateWindowTest, GridJoinsCatalogueAndDiskSortedByCharacterCode) {
  serveCatalogue({"$Pylorn,1.0.0,100", "@alpha.bin,2021-02-03,1048576,A,Alpha,1111,1,2", "Alpha first line",
                  "Alpha second line", "@Zeta.bin,2020-01-01,1048576,A,Zeta,2222,3,4", "Zeta line",
                  "@hidden.bin,2020-01-01,1048576,I,Old,3333,0,1"});
  // Names are matched without regard to case, so this file makes the catalogue's alpha "Local"
  // while the row keeps the catalogue's name, date and size.
  onDisk("ALPHA.bin", "alpha on disk");  // the catalogue's alpha in other letters
  onDisk("abc.bin.bak", "a backup");     // not firmware
  // With no catalogue entry, the row shows the disk file's own size, 1234, and its modification
  // date.
  onDisk("ABC.BIN", std::string(1234, 'x'));
  onDisk("ABC.txt", "ABC line 1\r\nABC line 2\r\n");
  onDisk("local.bin", "12345");
  onDisk("local.txt", "Its own description\n");
  ASSERT_TRUE(Touch(program.path("ABC.BIN"), "2019-12-31"));

  frmWebUpdate& w = load();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Web Updates"));
  std::vector<std::string> header;
  for (int c = 0; c < w.Grid()->columnCount(); ++c)
    header.push_back(w.Grid()->horizontalHeaderItem(c)->text().toStdString());
  EXPECT_EQ(header, (std::vector<std::string>{"Filename", "Date", "Size", "Location"}));
  // The rows are in byte order: "ABC" and "Zeta" come before "alpha" because capitals sort first.
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                        {"ABC", "2019-12-31", "1234", "Local"},
                        {"Zeta", "2020-01-01", "1048576", "Remote"},
                        {"alpha", "2021-02-03", "1048576", "Local"},
                        {"local", localModifiedDate(program.path("local.bin")), "5", "Local"},
                    }));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(colourOf(0, c), kWhite) << c;
    EXPECT_EQ(colourOf(1, c), kLightOrange) << c;
  }
  // Columns are as wide as their widest text.
  EXPECT_GE(w.Grid()->columnWidth(2), w.Grid()->fontMetrics().horizontalAdvance("1048576"));

  // Nothing can be downloaded or removed before a row is chosen.
  EXPECT_FALSE(w.cmdDownload()->isEnabled());
  EXPECT_FALSE(w.cmdRemove()->isEnabled());

  // Each local-only file shows its own description; an online one the catalogue's.
  select(0);
  // The description file's CRLF endings are shown as plain newlines.
  EXPECT_EQ(description(), "ABC line 1\nABC line 2\n");
  EXPECT_TRUE(w.cmdRemove()->isEnabled());
  EXPECT_FALSE(w.cmdDownload()->isEnabled());
  select(3);
  EXPECT_EQ(description(), "Its own description\n");
  select(2);
  // alpha is on disk but has a catalogue entry, so it shows the catalogue's lines and not a text
  // file of its own.
  EXPECT_EQ(description(), "Alpha first line\nAlpha second line\n");
  select(1);
  EXPECT_EQ(description(), "Zeta line\n");
  // A remote row can be downloaded but not removed, which is the reverse of a local row.
  EXPECT_TRUE(w.cmdDownload()->isEnabled());
  EXPECT_FALSE(w.cmdRemove()->isEnabled());

  // The program is not newer than the running one: nothing was offered.
  EXPECT_TRUE(prompter.prompts().empty());
  // The firmware page selects the row that was current when the window closed.
  w.cmdDone()->click();
  // FirmwareText is the name in the current row when Done was pressed.
  EXPECT_EQ(w.FirmwareText(), "Zeta");
}

// Entries the own-file guard refused are named under the grid, as the command line names them.
TEST_F(WebUpdateWindowTest, EntriesThatWouldReplaceTheProgramsOwnFilesAreNamed) {
  // history.bin would bring along history.txt, one of the program's own files, so only alpha
  // reaches the grid.
  serveCatalogue({"@history.bin,2021-02-03,1048576,A,History,1111,1,2", "Its description goes to history.txt",
                  "@alpha.bin,2021-02-03,1048576,A,Alpha,2222,1,2", "Alpha line"});
  load();
  ASSERT_EQ(window->Grid()->rowCount(), 1);
  EXPECT_EQ(row(0)[0], "alpha");
  EXPECT_FALSE(window->lblSkipped()->isHidden());
  EXPECT_EQ(window->lblSkipped()->text().toStdString(),
            "Skipped in the list of updates: history.bin (it would replace the program's own history.txt)");

  serveCatalogue({"@alpha.bin,2021-02-03,1048576,A,Alpha,2222,1,2", "Alpha line"});
  // Loading again builds a new window, so the label reflects only the new catalogue.
  load();
  EXPECT_TRUE(window->lblSkipped()->isHidden()) << "nothing skipped, nothing said";
}

TEST_F(WebUpdateWindowTest, WithoutCatalogueAndFilesOnlyTheHeaderShows) {
  // No catalogue on the server: its 404 page lists nothing.
  frmWebUpdate& w = load();
  // The header and its four columns stay even when there are no rows.
  EXPECT_EQ(w.Grid()->rowCount(), 0);
  EXPECT_EQ(w.Grid()->columnCount(), 4);
  EXPECT_EQ(w.Grid()->horizontalHeaderItem(3)->text(), QStringLiteral("Location"));
  w.cmdDone()->click();
  EXPECT_EQ(w.FirmwareText(), "");
}

TEST_F(WebUpdateWindowTest, TheGridUsesItsWholeWidth) {
  serveCatalogue({"@alpha.bin,2021-02-03,1048576,A,Alpha,1111,1,2"});
  frmWebUpdate& w = load();
  // The window has to be shown and its events processed before the layout gives the grid its real
  // viewport width.
  w.show();
  QApplication::processEvents();
  int columns = 0;
  for (int c = 0; c < w.Grid()->columnCount(); ++c) columns += w.Grid()->columnWidth(c);
  // Two pixels are allowed for the grid's frame or rounding.
  EXPECT_GE(columns, w.Grid()->viewport()->width() - 2);
}

TEST_F(WebUpdateWindowTest, CaptionNamesTheLocationWhenItIsNotTheDefault) {
  // The location differs from the default, so it is appended to the caption in brackets.
  settings.gURL = server.address() + "/files/catalogue.txt";
  EXPECT_EQ(load().windowTitle().toStdString(), "Web Updates [" + server.address() + "/files/catalogue.txt]");
}

TEST_F(WebUpdateWindowTest, DownloadWritesFirmwareAndDescriptionDatedByTheCatalogue) {
  const std::string firmware = binaryContent(3000);
  // The catalogue's size is set to the real length of the firmware, so the size check passes.
  serveCatalogue({"@GT-406.bin,2020-05-06," + std::to_string(firmware.size()) + ",A,GT,1A2B,4,6",
                  "First line", "  ", "Last line"});
  serve("GT-406.bin", firmware);
  frmWebUpdate& w = load();
  select(0);
  ASSERT_TRUE(w.cmdDownload()->isEnabled());
  w.cmdDownload()->click();

  EXPECT_EQ(fromDisk("GT-406.bin"), firmware);
  // The whitespace-only line "  " is written as an empty line, and every line ends in CRLF.
  EXPECT_EQ(fromDisk("GT-406.txt"), "First line\r\n\r\nLast line\r\n");
  // Both files are dated at local midnight of the catalogue's date, not at the time of the
  // download.
  EXPECT_EQ(modifiedTime(program.path("GT-406.bin")), localMidnight(2020, 5, 6));
  EXPECT_EQ(modifiedTime(program.path("GT-406.txt")), localMidnight(2020, 5, 6));
  // No temporary file is left behind.
  EXPECT_EQ(namesIn(program.folder().string()),
            (std::vector<std::string>{"GT-406.bin", "GT-406.txt", "Pylorn.ver"}));

  // The row now shows the same entry as Local, with a white background.
  EXPECT_EQ(row(0),
            (std::vector<std::string>{"GT-406", "2020-05-06", std::to_string(firmware.size()), "Local"}));
  EXPECT_EQ(colourOf(0, 0), kWhite);
  EXPECT_EQ(pacifier(), "Download Complete");
  EXPECT_EQ(w.progressBar()->value(), w.progressBar()->maximum());
  EXPECT_FALSE(w.cmdDownload()->isEnabled());
  EXPECT_TRUE(w.cmdRemove()->isEnabled());
  EXPECT_TRUE(w.cmdDone()->isEnabled());
  EXPECT_EQ(description(), "First line\n\nLast line\n");
}

TEST_F(WebUpdateWindowTest, FailedDownloadWritesNothingAndTheEntryStaysRemote) {
  serveCatalogue({"@gone.bin,2020-05-06,100,A,GT,1A2B,4,6", "About gone"});
  frmWebUpdate& w = load();
  select(0);
  w.cmdDownload()->click();
  // Nothing is served under gone.bin, so the folder holds only what loading left.
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{"Pylorn.ver"});
  EXPECT_EQ(row(0)[3], "Remote");
  EXPECT_EQ(pacifier(), "Download Failed");
  // The row is still remote, so it can be downloaded again.
  EXPECT_TRUE(w.cmdDownload()->isEnabled());
  EXPECT_TRUE(w.cmdDone()->isEnabled());
}

// While a file arrives the list must not change under it: nothing to click but the wait.
TEST_F(WebUpdateWindowTest, NothingChangesTheListWhileADownloadRuns) {
  const std::string firmware = binaryContent(5000);
  const std::string size = std::to_string(firmware.size());
  serveCatalogue(
      {"@BBB.bin,2020-05-06," + size + ",A,GT,1A2B,4,6", "@CCC.bin,2020-05-07," + size + ",A,GT,1A2C,4,7"});
  serve("CCC.bin", firmware);
  // BBB is on disk with only three bytes, yet its row shows the catalogue's date and size because
  // it has a catalogue entry.
  onDisk("BBB.bin", "old");
  frmWebUpdate& w = load();
  select(1);
  std::vector<bool> enabled;
  // Fires while the download processes events and records whether each of the four controls is
  // enabled.
  QTimer::singleShot(0, [&] {
    for (QWidget* control : std::vector<QWidget*>{w.cmdDownload(), w.cmdRemove(), w.cmdDone(), w.Grid()})
      enabled.push_back(control->isEnabled());
  });
  w.cmdDownload()->click();
  EXPECT_EQ(enabled, std::vector<bool>(4, false)) << "Download, Remove, Done, grid";
  EXPECT_EQ(pacifier(), "Download Complete");
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"BBB", "2020-05-06", size, "Local"},
                                                           {"CCC", "2020-05-07", size, "Local"}}));
  // Once the download is over, the grid takes input again.
  EXPECT_TRUE(w.Grid()->isEnabled());
}

TEST_F(WebUpdateWindowTest, AFileShorterThanTheCatalogueSaysIsAFailedDownload) {
  serveCatalogue({"@GT.bin,2020-05-06,6000,A,GT,1A2B,4,6", "About GT"});
  // The server sends 3000 bytes against the 6000 the catalogue gives, so nothing is written.
  serve("GT.bin", binaryContent(3000));
  frmWebUpdate& w = load();
  select(0);
  w.cmdDownload()->click();
  EXPECT_EQ(pacifier(), "Download Failed");
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{"Pylorn.ver"});
  EXPECT_EQ(row(0)[3], "Remote");
}

TEST_F(WebUpdateWindowTest, RemovingTheLastOfflineRowMovesTheSelectionUp) {
  for (const char* name : {"a", "b", "c"}) {
    onDisk(std::string(name) + ".bin", name);
    onDisk(std::string(name) + ".txt", std::string("about ") + name);
  }
  frmWebUpdate& w = load();
  // Row 2 is the last row, so after it is removed the selection moves up to row 1.
  select(2);
  prompter.answer(PromptAnswer::Yes);
  w.cmdRemove()->click();

  // The offline question follows the file name and a blank line. Both the .bin and its .txt are
  // deleted.
  EXPECT_EQ(prompter.last().text, std::string("c.bin\r\n\r\n") + WebUpdateSession::kRemoveOfflineQuestion);
  EXPECT_EQ(prompter.last().icon, PromptIcon::Question);
  EXPECT_EQ(prompter.last().buttons, PromptButtons::YesNo);
  EXPECT_EQ(namesIn(program.folder().string()),
            (std::vector<std::string>{"a.bin", "a.txt", "b.bin", "b.txt"}));
  EXPECT_EQ(w.Grid()->rowCount(), 2);
  EXPECT_EQ(w.Grid()->currentRow(), 1);
  EXPECT_EQ(description(), "about b\n");

  // Any other row keeps its number and now shows the next entry.
  select(0);
  prompter.answer(PromptAnswer::Yes);
  w.cmdRemove()->click();
  EXPECT_EQ(w.Grid()->rowCount(), 1);
  EXPECT_EQ(w.Grid()->currentRow(), 0);
  EXPECT_EQ(row(0)[0], "b");
  EXPECT_EQ(description(), "about b\n");

  // The last entry goes: nothing is left to download or remove.
  prompter.answer(PromptAnswer::Yes);
  w.cmdRemove()->click();
  EXPECT_EQ(w.Grid()->rowCount(), 0);
  EXPECT_FALSE(w.cmdRemove()->isEnabled());
  EXPECT_FALSE(w.cmdDownload()->isEnabled());
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{});
}

TEST_F(WebUpdateWindowTest, RemovingAnOnlineFileKeepsItsRowAsRemoteAndNoKeepsTheFile) {
  serveCatalogue({"@GT.bin,2020-05-06,100,A,GT,1A2B,4,6", "About GT"});
  // The lowercase gt.bin matches the catalogue's GT.bin, so the row is Local.
  onDisk("gt.bin", "firmware in other letters");
  onDisk("gt.txt", "its description");
  frmWebUpdate& w = load();
  select(0);
  ASSERT_EQ(row(0)[3], "Local");

  // Answering No leaves the file and the row as they were.
  prompter.answer(PromptAnswer::No);
  w.cmdRemove()->click();
  // Online files get a different question from offline ones.
  EXPECT_EQ(prompter.last().text, std::string("gt.bin\r\n\r\n") + WebUpdateSession::kRemoveQuestion);
  EXPECT_EQ(fromDisk("gt.bin"), "firmware in other letters");
  EXPECT_TRUE(w.cmdRemove()->isEnabled());

  prompter.answer(PromptAnswer::Yes);
  w.cmdRemove()->click();
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{"Pylorn.ver"});
  // The catalogue entry remains, so the row stays with the catalogue's date and size, marked
  // Remote and orange.
  EXPECT_EQ(row(0), (std::vector<std::string>{"GT", "2020-05-06", "100", "Remote"}));
  EXPECT_EQ(colourOf(0, 3), kLightOrange);
  EXPECT_TRUE(w.cmdDownload()->isEnabled());
  EXPECT_FALSE(w.cmdRemove()->isEnabled());
}

TEST_F(WebUpdateWindowTest, NewerProgramIsOfferedAndItsInstallEndsTheProgram) {
  const std::string newProgram = "#!/bin/sh\necho Pylorn 1.0.1\n";
  // This version is newer than the running one, unlike 1.0.0 in the grid test, so loading offers
  // it.
  serveCatalogue({"$Pylorn,1.0.1," + std::to_string(newProgram.size())});
  serve("Pylorn", newProgram);
  prompter.answer(PromptAnswer::Yes);
  load();
  // Installing the program ends it, so Form_Load reports that loading did not finish, and the end
  // callback runs once.
  EXPECT_FALSE(loaded);
  EXPECT_EQ(endCalls, 1);
  ASSERT_EQ(prompter.prompts().size(), 2u);
  EXPECT_EQ(prompter.prompts()[0].text,
            "A newer version of this program is available.\r\n\r\nPylorn  v1.0.1\r\n\r\nDo you wish to "
            "download and "
            "install?");
  EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Question);
  EXPECT_EQ(prompter.prompts()[1].text, WebUpdateSession::kDownloaded);
  EXPECT_EQ(started.size(), 1u);
  // The new program is saved in the program folder under its catalogue line's name, leading "$"
  // included, and is started once.
  EXPECT_EQ(fromDisk("$Pylorn"), newProgram);
}

// An installed program's files belong to the package manager: the newer version is named and
// nothing is downloaded or replaced.
TEST_F(WebUpdateWindowTest, AnInstalledProgramPointsToThePackageManager) {
  // Pretends the program was installed as a package, so the newer version is only announced.
  installedAsPackage = true;
  serveCatalogue({"$Pylorn,1.0.1,6"});
  serve("Pylorn", "new!\r\n");
  load();
  EXPECT_TRUE(loaded);
  ASSERT_EQ(prompter.prompts().size(), 1u);
  EXPECT_EQ(prompter.last().text,
            "A newer version of this program is available: Pylorn 1.0.1.\r\n\r\nPylorn was installed as a "
            "package. Update it with your system's package manager, for example:\r\n"
            "    sudo apt install --only-upgrade pylorn");
  EXPECT_EQ(prompter.last().icon, PromptIcon::Information);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(namesIn(program.folder().string()).empty()) << "nothing downloaded";
}

TEST_F(WebUpdateWindowTest, FailedProgramUpdateSaysSoAndTheWindowCarriesOn) {
  // The program line offers 2.0.0 but nothing is served for it, so the download after Yes fails.
  serveCatalogue({"$Pylorn,2.0.0,6", "@GT.bin,2020-05-06,100,A,GT,1A2B,4,6"});  // no program file served
  prompter.answer(PromptAnswer::Yes);
  frmWebUpdate& w = load();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(endCalls, 0);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(prompter.last().text, "Error updating program!");
  EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
  // Loading does not show the window itself; the window keeps its grid and Done stays usable.
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.cmdDone()->isEnabled());
  EXPECT_EQ(pacifier(), "");
  EXPECT_EQ(w.Grid()->rowCount(), 1);
}

TEST_F(WebUpdateWindowTest, DecliningTheProgramUpdateChangesNothing) {
  serveCatalogue({"$Pylorn,2.0.0,6"});
  serve("Pylorn", "new!");
  prompter.answer(PromptAnswer::No);
  frmWebUpdate& w = load();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(prompter.prompts().size(), 1u);
  // Declining leaves the folder empty: no program download and no version file.
  EXPECT_EQ(namesIn(program.folder().string()), std::vector<std::string>{});
  EXPECT_TRUE(w.cmdDone()->isEnabled());
}

// A server that accepts the connection and never answers: the window says what it waits for,
// Done stops the request at once, and the window neither complains nor comes back.
TEST_F(WebUpdateWindowTest, DoneWhileTheListIsFetchedStopsTheRequestAndClosesForGood) {
  // "Done" presses the button; "Escape" rejects the dialog as the Escape key would. Both must
  // close the window in the same way.
  for (const char* button : {"Done", "Escape"}) {
    SCOPED_TRACE(button);
    // Accepts connections and never answers, so the catalogue fetch stays pending until the window
    // stops it.
    SilentServer silent;
    settings.DomainName = silent.address();
    prompter.clear();
    std::string shownWhileWaiting;
    bool visibleWhileWaiting = false;
    bool shownAgain = false;
    const bool done = std::string(button) == "Done";
    // After 300 ms the fetch is still pending; this records the waiting text and the visibility,
    // then closes the window the chosen way.
    QTimer::singleShot(300, [&] {
      auto* w = qobject_cast<frmWebUpdate*>(QApplication::activeModalWidget());
      if (!w) return;
      shownWhileWaiting = w->lblPacifier()->text().toStdString();
      visibleWhileWaiting = w->isVisible();
      if (done) {
        w->cmdDone()->click();
      } else {
        w->reject();
      }
    });
    // Only runs when the window came back after Done; it closes it so the test can end.
    QTimer::singleShot(6000, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        shownAgain = true;
        w->close();
      }
    });
    // Blocks until the window closes; the empty result means no firmware was chosen.
    EXPECT_EQ(openWebUpdateWindow(nullptr, context(), [] {}), "");
    EXPECT_EQ(shownWhileWaiting, "Fetching the list of updates...");
    EXPECT_TRUE(visibleWhileWaiting);
    EXPECT_TRUE(prompter.prompts().empty()) << prompter.last().text;
    EXPECT_FALSE(shownAgain);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

}  // namespace

namespace {

// At night the grid's rows lose their white and orange: red on black like the rest.
TEST_F(WebUpdateWindowTest, TheNightLookTurnsTheWholeWindowRed) {
  serveCatalogue({"@alpha.bin,2021-02-03,1048576,A,Alpha,1111,1,2", "Alpha line"});
  onDisk("local.bin", "12345");
  frmWebUpdate& w = load();
  w.show();
  // More than 1000 pixels that are not red show the day look before the switch.
  EXPECT_GT(pixelsNotRed(w), 1000) << "the day look";
  applyNightLook(true);
  EXPECT_EQ(pixelsNotRed(w), 0);
  // Restores the day look so that later tests do not run in the night look.
  applyNightLook(false);
}

// After a night the window looks as by day, whether it stayed open through the night or is
// opened afterwards.
TEST_F(WebUpdateWindowTest, AfterTheNightTheWindowHasTheDayLookAgain) {
  serveCatalogue({"@alpha.bin,2021-02-03,1048576,A,Alpha,1111,1,2", "Alpha line"});
  onDisk("local.bin", "12345");
  load().show();
  // Snapshot of every widget's look by day, compared after the night to find anything that did not
  // come back.
  const std::map<std::string, WidgetLook> byDay = lookOf(*window);
  applyNightLook(true);
  applyNightLook(false);
  EXPECT_EQ(lookChanges(byDay, lookOf(*window)), std::vector<std::string>{}) << "open through the night";
  // The window is destroyed and then built again after the night, so this checks a window that
  // never saw the night look.
  window.reset();
  load().show();
  EXPECT_EQ(lookChanges(byDay, lookOf(*window)), std::vector<std::string>{}) << "opened afterwards";
  EXPECT_GT(pixelsNotRed(*window), 1000);
}

}  // namespace
