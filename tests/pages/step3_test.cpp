// The firmware page: which files it lists and selects, what it shows for them, and the checks
// that stand between it and the programming page.
#include "pages/window/step3.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>

#include "engine/identification.h"
#include "firmwarefolder/firmwarefolder.h"
#include "pages/firmwarelist.h"
#include "pagesfixture.h"
#include "webupdate/firmwarefiles.h"

namespace {

// This is the message for a file of the wrong size, shared by two tests.
const std::string kWrongSize = "Error: Firmware file wrong size!";

// Only regular files ending in .bin, in any letter case, are listed. A link to a file counts,
// while the folder.bin directory, .hidden.bin, x.bins, bin and e.bin.txt do not. Character-code
// order puts upper-case B and C before lower-case a and d. A missing folder gives an empty list.
TEST(FirmwareList, ListsOrdinaryBinFilesByCharacterCode) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  for (const char* name :
       {"B.bin", "a.bin", "C.BIN", "d.Bin", "x.bins", "bin", ".hidden.bin", "notes.txt", "e.bin.txt"}) {
    std::ofstream(root + "/" + name) << "x";
  }
  QDir(dir.path()).mkdir(QStringLiteral("folder.bin"));
  QFile::link(dir.path() + "/a.bin", dir.path() + "/link.bin");
  EXPECT_EQ(listFirmwareFiles(root),
            (std::vector<std::string>{"B.bin", "C.BIN", "a.bin", "d.Bin", "link.bin"}));
  EXPECT_TRUE(listFirmwareFiles(root + "/missing").empty());
}

// findFirmwareFile returns the index of a whole-name match ignoring case, and -1 for a partial or
// empty name. companionFileName keeps the folder and stem and swaps the extension for .txt.
TEST(FirmwareList, FindsNamesWithoutRegardToCase) {
  const std::vector<std::string> names = {"B.bin", "C.BIN", "a.bin"};
  EXPECT_EQ(findFirmwareFile(names, "c.bin"), 1);
  EXPECT_EQ(findFirmwareFile(names, "A.BIN"), 2);
  EXPECT_EQ(findFirmwareFile(names, "a"), -1);
  EXPECT_EQ(findFirmwareFile(names, ""), -1);
  EXPECT_EQ(companionFileName("/p/C.BIN"), "/p/C.txt");
}

// Each CR LF, lone LF or lone CR becomes CR LF, and an unterminated last line gets one added.
// Empty lines and other bytes pass unchanged. LF followed by CR counts as two line ends. A missing
// file gives an empty string.
TEST(FirmwareList, ReadsDescriptionsWithAnyLineEnds) {
  struct Row {
    const char* name;
    std::string content;
    std::string lines;
  };
  const std::vector<Row> rows = {
      {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"LF", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"CR", "one\rtwo\r", "one\r\ntwo\r\n"},
      {"no end after the last line", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"empty lines kept", "one\n\n\rtwo\r\n\r\n", "one\r\n\r\n\r\ntwo\r\n\r\n"},
      {"LF CR is two line ends", "one\n\rtwo", "one\r\n\r\ntwo\r\n"},
      {"empty file", "", ""},
      {"Latin-1 bytes as they are", "Gr\xfc\xdf\x65\n", "Gr\xfc\xdf\x65\r\n"},
  };
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/d.txt";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Binary mode writes each row's bytes exactly, and trunc replaces what the previous row left.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << row.content;
    EXPECT_EQ(descriptionFileText(file), row.lines);
  }
  EXPECT_EQ(descriptionFileText(file + ".missing"), "");
}

class FirmwarePage : public PagesFixture {
 protected:
  // B.bin is the installed release 1A2B with a description, a.bin the listed 3C4D, C.BIN a
  // release the version table does not know.
  void writeThreeFiles() {
    writeFirmware("B.bin", 0x1A2B, 1);
    writeFile("B.txt", "Alt-Az 2.05\r\nFirst release.\r\n");
    writeFirmware("a.bin", 0x3C4D, 2);
    writeFirmware("C.BIN", 0x7A8B, 3);
  }
  // On this page, changing the current row loads that file, as the tests below rely on.
  void select(int row) { step3->lstFirmware()->setCurrentRow(row); }
  std::string status() { return text(step3->txtStatus()); }
};

// Entering the page selects and loads row 0. The description box shows the companion text with its
// CR LF ends as plain newlines.
TEST_F(FirmwarePage, ListsByCharacterCodeAndSelectsTheFirstOnEntry) {
  writeThreeFiles();
  writeFile("x.bins", "not firmware");
  enterFirmwarePage();
  EXPECT_EQ(listed(), (std::vector<std::string>{"B.bin", "C.BIN", "a.bin"}));
  EXPECT_EQ(selectedFirmware(), "B.bin");
  EXPECT_EQ(state.gFirmwareFile, "B.bin");
  EXPECT_EQ(state.FirmwareImage.csumWord(), 0x1A2B) << "the selection is loaded";
  EXPECT_EQ(text(step3->txtFirmware()), "Alt-Az 2.05\nFirst release.\n");
  EXPECT_EQ(status(), shown(GetStatusText(state)));
  EXPECT_NE(status().find("File: B.bin"), std::string::npos);
  EXPECT_NE(status().find("Version: 2.05"), std::string::npos);
  EXPECT_TRUE(navigationEnabled());
}

TEST_F(FirmwarePage, ShowsItsControls) {
  enterFirmwarePage();
  EXPECT_EQ(step3->Label1()->text(), QStringLiteral("Choose Firmware or ....."));
  // The heading must fit on one line within its label's width.
  EXPECT_LE(QFontMetrics(step3->Label1()->font()).horizontalAdvance(step3->Label1()->text()),
            step3->Label1()->width());
  EXPECT_EQ(step3->cmdWebUpdate()->text(), QStringLiteral("Download via the Web"));
  EXPECT_EQ(step3->cmdRefresh()->text(), QStringLiteral("Refresh Status"));
  EXPECT_EQ(step3->cmdWebUpdate()->font().family(), QStringLiteral("Arial"));
  EXPECT_EQ(step3->cmdRefresh()->geometry(), QRect(312, 159, 145, 17));
  EXPECT_EQ(step3->txtStatus()->geometry(), QRect(312, 8, 145, 145));
  for (QWidget* control :
       std::initializer_list<QWidget*>{step3->Label1(), step3->cmdWebUpdate(), step3->lstFirmware(),
                                       step3->txtFirmware(), step3->txtStatus(), step3->cmdRefresh()}) {
    EXPECT_TRUE(step3->rect().contains(control->geometry()));
  }
}

// The heading in the page's own font, and the status report whole, without scrolling.
TEST_F(FirmwarePage, HeadingAndStatusReportShowWhole) {
  // One file's checksum is in the version table and one is not. In both cases the status report
  // must fit its box without a scroll range, in a font of at least 7 points. The streamed sizes
  // only serve to diagnose a failure.
  writeFirmware("HC_AltAz_2_10.bin", 0x3C4D);
  writeFirmware("unknown.bin", 0x7777);
  enterFirmwarePage();
  EXPECT_EQ(step3->Label1()->font().pointSizeF(), step3->font().pointSizeF());
  for (int row : {0, 1}) {  // a known release, and one with its CSUM line
    SCOPED_TRACE(row);
    step3->lstFirmware()->setCurrentRow(row);
    // Showing the window and processing events lays the text out, so the scroll bar's range
    // reflects it.
    window.show();
    QApplication::processEvents();
    QPlainTextEdit* box = step3->txtStatus();
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0)
        << text(box) << box->font().pointSizeF() << " " << box->document()->lineCount() << " "
        << box->viewport()->height() << " " << QFontMetrics(box->font()).lineSpacing() << " "
        << box->contentsRect().height() << " blk "
        << box->document()->documentLayout()->blockBoundingRect(box->document()->firstBlock()).height()
        << " m " << box->document()->documentMargin();
    EXPECT_GE(box->font().pointSizeF(), 7.0);
  }
}

// The list order is B.bin, C.BIN, D.bin, E.bin, a.bin, so row 4 is a.bin. D.bin has 1000 bytes and
// fails on size, so the error comes first, then a blank line and the description. The image loaded
// earlier is kept. E.bin has 0x100000 bytes, which passes the size check but is reported invalid.
TEST_F(FirmwarePage, SelectingAFileLoadsItAndShowsItsDescription) {
  writeThreeFiles();
  writeFile("D.bin", std::string(1000, '\xff'));
  writeFile("D.txt", "Broken download\nPlease fetch again");
  writeFile("E.bin", std::string(0x100000, '\0'));
  enterFirmwarePage();
  select(4);  // a.bin
  EXPECT_EQ(state.gFirmwareFile, "a.bin");
  EXPECT_EQ(state.FirmwareImage.csumWord(), 0x3C4D);
  EXPECT_EQ(text(step3->txtFirmware()), "") << "no companion file";
  EXPECT_NE(status().find("File: a.bin"), std::string::npos);

  select(2);  // D.bin
  EXPECT_EQ(text(step3->txtFirmware()), kWrongSize + "\n\nBroken download\nPlease fetch again\n");
  EXPECT_EQ(state.FirmwareImage.csumWord(), 0x3C4D) << "a wrong-sized file leaves the image";

  select(3);  // E.bin
  EXPECT_EQ(text(step3->txtFirmware()), "Error: Firmware file invalid!\n\n")
      << "the error stays visible without a companion file";
}

// A file written while the program page was shown does not appear on return, because the list is
// kept with a.bin still at row 2.
TEST_F(FirmwarePage, ComingBackFromTheProgramPageKeepsListAndSelection) {
  writeThreeFiles();
  enterFirmwarePage();
  select(2);
  prompter.answer(PromptAnswer::Yes);
  next();
  ASSERT_EQ(step(), 4);
  writeFirmware("A0.bin", 0x1A2B);
  back();
  EXPECT_EQ(listed().size(), 3u);
  EXPECT_EQ(selectedFirmware(), "a.bin");
  EXPECT_EQ(status(), shown(GetStatusText(state)));
}

// Going back to the port page clears the chosen file, and the status report drops its File line.
TEST_F(FirmwarePage, BackToThePortPageForgetsTheFile) {
  writeThreeFiles();
  enterFirmwarePage();
  back();
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(state.gFirmwareFile, "");
  EXPECT_EQ(GetStatusText(state).find("File:"), std::string::npos);
}

// bad.bin would fail the file checks, yet only the port message appears, so the port is checked
// first and nothing is sent.
TEST_F(FirmwarePage, NextRefusesWithoutPortBeforeLookingAtTheFile) {
  writeFile("bad.bin", "short");
  enterFirmwarePage("None");
  prompter.clear();
  next();
  EXPECT_EQ(step(), 3);
  ASSERT_EQ(prompter.texts(), std::vector<std::string>{"No COM port was specified!"});
  EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
  EXPECT_EQ(prompter.last().buttons, PromptButtons::OK);
  EXPECT_TRUE(sim.sent().empty());
}

TEST_F(FirmwarePage, NextRefusesWithoutFile) {
  enterFirmwarePage();
  EXPECT_TRUE(listed().empty());
  next();
  EXPECT_EQ(step(), 3);
  ASSERT_EQ(prompter.texts(), std::vector<std::string>{"Please choose a firmware file"});
  EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
}

// Each row restores a valid B.bin and re-enters the page, so it is listed and selected. It then
// spoils the file after selection. Next must look at the file again, refuse with the row's message
// and send no command at all.
TEST_F(FirmwarePage, NextRefusesAFileThatIsNotFirmware) {
  struct Row {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"wrong size", [this] { writeFile("B.bin", std::string(0xFFFFF, '\xff')); }, kWrongSize},
      {"invalid", [this] { writeFile("B.bin", std::string(0x100000, '\xff')); },
       "Error: Firmware file invalid!"},
      {"removed since listed", [this] { std::remove(path("B.bin").c_str()); },
       "Error: Firmware file not found!"},
  };
  enterFirmwarePage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFirmware("B.bin", 0x1A2B);
    back();
    next();
    ASSERT_EQ(selectedFirmware(), "B.bin");
    row.spoil();
    prompter.clear();
    const size_t commandsBefore = sim.log().size();
    next();
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{row.message});
    EXPECT_EQ(prompter.last().icon, PromptIcon::Exclamation);
    EXPECT_EQ(sim.log().size(), commandsBefore) << "no ping for a bad file";
    EXPECT_TRUE(navigationEnabled());
  }
}

// On this page Next pings again, and silence leads to the instructions window rather than a
// prompt, leaving the page in place.
TEST_F(FirmwarePage, NextWithASilentHandControlShowsTheInstructions) {
  writeThreeFiles();
  enterFirmwarePage();
  sim.silence();
  next();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(instructionsShown, 1);
  EXPECT_TRUE(frozenDuringInstructions);
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(commands().back(), "@@100XXXXXX");
  EXPECT_TRUE(navigationEnabled());
}

// No keeps the page and its buttons usable. On Yes, the loaded image equals the file as rewritten
// after selection, so Next reads the file again rather than reusing what selection loaded.
TEST_F(FirmwarePage, UnlistedReleaseAsksBeforeGoingOn) {
  writeThreeFiles();
  enterFirmwarePage();
  select(1);                          // C.BIN, 7A8B is not in the table
  writeFirmware("C.BIN", 0x7A8B, 9);  // changed on disk since selected: Next loads it again

  prompter.answer(PromptAnswer::No);
  next();
  EXPECT_EQ(step(), 3);
  ASSERT_EQ(prompter.prompts().size(), 1u);
  const Prompt& warning = prompter.last();
  EXPECT_EQ(warning.text,
            "Warning: Firmware file is not supported with this version of the program.\r\n\r\n"
            "You may want to go back and click on Web Updates to download a more current version.\r\n\r\n"
            "Do you wish to proceed anyhow?");
  EXPECT_EQ(warning.icon, PromptIcon::Question);
  EXPECT_EQ(warning.buttons, PromptButtons::YesNo);
  EXPECT_TRUE(navigationEnabled());

  prompter.answer(PromptAnswer::Yes);
  next();
  EXPECT_EQ(step(), 4);
  EXPECT_EQ(state.gFirmwareFile, "C.BIN");
  const std::vector<uint8_t> expected = makeSampleImage(0x7A8B, 9);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), state.FirmwareImage.data()))
      << "the file as it is now on disk is loaded";
  EXPECT_FALSE(wizard().Frozen());
}

// Return in the list acts as Next. B.bin's checksum 1A2B is in the table, so no question is asked.
TEST_F(FirmwarePage, ListedReleaseGoesOnWithoutQuestion) {
  writeThreeFiles();
  enterFirmwarePage();
  typeKey(step3->lstFirmware(), Qt::Key_Return);
  EXPECT_EQ(step(), 4);
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(LookupFileVersion(state.FirmwareImage, state.versions).csum, "1A2B");
  EXPECT_NE(status().find("Type: Alt-Az"), std::string::npos);
}

// host.at with the current tick schedules the check to run during the exchange the click starts.
// It sees the frame frozen, both buttons disabled and the placeholder status. Afterwards the
// report shows the newly installed 2.10.
TEST_F(FirmwarePage, RefreshAsksTheHandControlAgain) {
  writeThreeFiles();
  enterFirmwarePage();
  installInHandControl(0x3C4D);
  bool lockedDuringExchange = false;
  host.at(host.tickCount(), [&] {
    lockedDuringExchange = wizard().Frozen() && !step3->cmdRefresh()->isEnabled() &&
                           !step3->cmdWebUpdate()->isEnabled() && status() == "Determining Status ...";
  });
  step3->cmdRefresh()->click();
  EXPECT_TRUE(lockedDuringExchange);
  EXPECT_EQ(state.hc.gHCMinor, 10);
  EXPECT_NE(status().find("Version: 2.10"), std::string::npos);
  EXPECT_TRUE(step3->cmdRefresh()->isEnabled());
  EXPECT_TRUE(step3->cmdWebUpdate()->isEnabled());
  EXPECT_TRUE(navigationEnabled());
}

// The rows run in sequence, so a.bin, removed in the first row, stays gone. The callback runs
// while the button is disabled, and the page rebuilds the list when it returns. The page selects
// the returned name as name.bin, ignoring case. A missing or empty name falls back to row 0,
// B.bin.
TEST_F(FirmwarePage, WebUpdatesRebuildTheListAndSelectTheChosenFile) {
  writeThreeFiles();
  enterFirmwarePage();
  struct Row {
    const char* name;
    std::string firmwareText;
    std::string selected;
  };
  const std::vector<Row> rows = {
      {"downloaded file", "New", "New.bin"},
      {"letter case differs", "c", "C.BIN"},
      {"file not present", "Gone", "B.bin"},
      {"nothing chosen", "", "B.bin"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool disabledWhileOpen = false;
    webUpdate = [&] {
      disabledWhileOpen = !step3->cmdWebUpdate()->isEnabled();
      writeFirmware("New.bin", 0x3C4D);
      std::remove(path("a.bin").c_str());
      return row.firmwareText;
    };
    step3->cmdWebUpdate()->click();
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_TRUE(step3->cmdWebUpdate()->isEnabled());
    EXPECT_EQ(listed(), (std::vector<std::string>{"B.bin", "C.BIN", "New.bin"}));
    EXPECT_EQ(selectedFirmware(), row.selected);
    EXPECT_EQ(state.gFirmwareFile, row.selected);
  }
}

// This page is built outside the frame with an empty window function and is never entered, so its
// list stays empty. Clicking neither prompts nor leaves the button disabled.
TEST_F(FirmwarePage, WithoutWebUpdatesWindowTheButtonOpensNothing) {
  writeThreeFiles();
  Step3 page(*this, state, prompter, {}, path(""));
  page.cmdWebUpdate()->click();
  EXPECT_EQ(page.lstFirmware()->count(), 0);
  EXPECT_TRUE(page.cmdWebUpdate()->isEnabled());
  EXPECT_TRUE(prompter.prompts().empty());
}

// Alt+Left in the list reaches the frame, which goes back to the port page.
TEST_F(FirmwarePage, KeysGoToTheFrame) {
  writeThreeFiles();
  enterFirmwarePage();
  typeKey(step3->lstFirmware(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(step(), 2);
}

}  // namespace
