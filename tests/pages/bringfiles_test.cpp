// Firmware files from outside the program's folder: the file chooser, a drop onto the firmware
// page and the command line copy them in, with their descriptions, and select them.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <filesystem>

#include "firmwarefolder/firmwarefolder.h"
#include "pages/firmwareimport.h"
#include "pages/window/step3.h"
#include "pagesfixture.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

class BringingFiles : public PagesFixture {
 protected:
  BringingFiles() {
    writeFirmware("B.bin", 0x1A2B, 1);
    const std::vector<uint8_t> image = makeSampleImage(0x3C4D, 2);
    outside("New.bin", std::string(image.begin(), image.end()));
    outside("New.txt", "Alt-Az 2.10\r\nFrom a friend.\r\n");
  }

  // A file in a folder outside the program's folder; its path.
  std::string outside(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the path is handed back.
    std::ofstream(elsewhere.path(name), std::ios::binary) << bytes;
    return elsewhere.path(name);
  }
  std::string inFolder(const std::string& name) const { return readFileText(path(name)); }

  void browseTo(const std::string& file) {
    // The page's file dialog is replaced by a lambda that returns `file`. An empty string stands
    // for a cancelled dialog, as CancellingTheChooserChangesNothing relies on.
    step3->setFileChooser([file] { return file; });
    step3->cmdBrowse()->click();
  }
  void dropOnPage(const std::string& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(step3, &enter);
    // A failed ASSERT here returns only from this helper, so the drop is not sent to a page that
    // refused the drag.
    ASSERT_TRUE(enter.isAccepted()) << "the page takes a file";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(step3, &drop);
  }

  ScratchFolder elsewhere{"elsewhere"};
};

// Each row starts from the same place: any earlier copy is deleted, the wizard goes back to step
// 1, and the firmware page is entered again with B.bin selected. The checks after bringIn are the
// same for all three ways.
TEST_F(BringingFiles, EveryWayInCopiesTheFileWithItsDescriptionAndSelectsIt) {
  struct Row {
    const char* name;
    std::function<void()> bringIn;
  };
  const std::vector<Row> rows = {
      {"the file chooser", [this] { browseTo(elsewhere.path("New.bin")); }},
      {"a drop onto the page", [this] { dropOnPage(elsewhere.path("New.bin")); }},
      {"the command line, before the page is entered",
       [this] {
         // The loop has already entered the firmware page, so this row steps back first. The file
         // is then copied while no page is showing, and the returned name is put in gFirmwareFile
         // before the page is entered, which is how the page knows to select it.
         wizard().StepTo(1);
         state.gFirmwareFile = bringFirmwareIntoFolder(elsewhere.path("New.bin"), path(""), prompter);
         enterFirmwarePage();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without error_code, std::filesystem::remove returns false for a missing file rather than
    // throwing, so the first row is fine.
    fs::remove(path("New.bin"));
    fs::remove(path("New.txt"));
    wizard().StepTo(1);
    enterFirmwarePage();
    ASSERT_EQ(selectedFirmware(), "B.bin");

    row.bringIn();

    EXPECT_EQ(inFolder("New.bin"), readFileText(elsewhere.path("New.bin")));
    EXPECT_EQ(inFolder("New.txt"), "Alt-Az 2.10\r\nFrom a friend.\r\n");
    EXPECT_EQ(listed(), (std::vector<std::string>{"B.bin", "New.bin"}));
    EXPECT_EQ(selectedFirmware(), "New.bin");
    EXPECT_EQ(state.gFirmwareFile, "New.bin");
    // A checksum of 0x3C4D can only come from New.bin, since B.bin is 0x1A2B, so this shows the
    // copied file is the one loaded.
    EXPECT_EQ(state.FirmwareImage.csumWord(), 0x3C4D) << "the copy is loaded";
    // The text box shows the CR LF lines of New.txt with the CRs removed.
    EXPECT_EQ(text(step3->txtFirmware()), "Alt-Az 2.10\nFrom a friend.\n");
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_TRUE(fs::exists(elsewhere.path("New.bin"))) << "a copy, not a move";
  }
}

// The folder already has a New.bin with release 0x1A2B and its own description. A No leaves both
// files as they were. A Yes, given through a drop, replaces both. A later Yes for a file that has
// no description deletes the old New.txt.
TEST_F(BringingFiles, ASameNamedFileIsReplacedOnlyAfterYes) {
  writeFirmware("New.bin", 0x1A2B, 5);
  writeFile("New.txt", "The old one\r\n");
  const std::string old = inFolder("New.bin");
  enterFirmwarePage();

  prompter.answer(PromptAnswer::No);
  browseTo(elsewhere.path("New.bin"));
  ASSERT_EQ(prompter.prompts().size(), 1u);
  EXPECT_EQ(prompter.last().text,
            "A firmware file named New.bin is already in the program's folder.\r\n\r\nReplace it?");
  EXPECT_EQ(prompter.last().icon, PromptIcon::Question);
  EXPECT_EQ(prompter.last().buttons, PromptButtons::YesNo);
  EXPECT_EQ(prompter.last().defaultButton, PromptAnswer::No) << "Enter keeps the old file";
  EXPECT_EQ(inFolder("New.bin"), old);
  EXPECT_EQ(inFolder("New.txt"), "The old one\r\n");

  prompter.answer(PromptAnswer::Yes);
  dropOnPage(elsewhere.path("New.bin"));
  EXPECT_EQ(inFolder("New.bin"), readFileText(elsewhere.path("New.bin")));
  EXPECT_EQ(inFolder("New.txt"), "Alt-Az 2.10\r\nFrom a friend.\r\n");
  EXPECT_EQ(selectedFirmware(), "New.bin");

  // A replacement without a description of its own leaves no old one to pass for its own.
  fs::remove(elsewhere.path("New.txt"));
  prompter.answer(PromptAnswer::Yes);
  browseTo(elsewhere.path("New.bin"));
  // If the old description stayed, it would be shown as if it belonged to the new file.
  EXPECT_FALSE(fs::exists(path("New.txt")));
  EXPECT_EQ(text(step3->txtFirmware()), "");
}

// Each row is a different reason to refuse. Wrong size uses 1000 bytes. Bad content uses 0x100000
// zero bytes, the size a firmware file has. Then come a path never written, a name that does not
// end in .bin, and debugexe.bin, whose description would be written as debugexe.txt.
TEST_F(BringingFiles, FilesThePageWouldRefuseAreNotBroughtIn) {
  const std::vector<uint8_t> image = makeSampleImage(0x3C4D, 2);
  const std::string firmware(image.begin(), image.end());
  struct Row {
    const char* name;
    std::string file;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"wrong size", outside("Short.bin", std::string(1000, '\xff')), "Error: Firmware file wrong size!"},
      {"no firmware signature", outside("Zero.bin", std::string(0x100000, '\0')),
       "Error: Firmware file invalid!"},
      {"missing", elsewhere.path("Gone.bin"), "Error: Firmware file not found!"},
      {"not a .bin name", outside("New.dat", firmware), ImportTexts::kNotFirmwareName},
      {"its description would replace the trace file", outside("debugexe.bin", firmware),
       ImportTexts::kOwnFile},
  };
  enterFirmwarePage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The prompt log is cleared so that each row sees exactly one message of its own.
    prompter.clear();
    browseTo(row.file);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{row.message});
    EXPECT_EQ(listed(), std::vector<std::string>{"B.bin"});
    EXPECT_EQ(selectedFirmware(), "B.bin");
  }
  // Looking at the folder on disk, not only at the list, shows that no refused file was copied in.
  EXPECT_EQ(firmwareFileNames(path("")), std::vector<std::string>{"B.bin"});
  EXPECT_FALSE(fs::exists(path("debugexe.txt")));
}

TEST_F(BringingFiles, AFileAlreadyInTheFolderIsOnlySelected) {
  enterFirmwarePage();
  writeFirmware("A.bin", 0x3C4D, 3);
  browseTo(path("A.bin"));
  EXPECT_TRUE(prompter.prompts().empty()) << "no question about replacing a file with itself";
  EXPECT_EQ(selectedFirmware(), "A.bin");
  // Choosing a file already in the folder leaves it at its full 0x100000 bytes, so it was not
  // copied over itself.
  EXPECT_EQ(inFolder("A.bin").size(), 0x100000u);
}

TEST_F(BringingFiles, CancellingTheChooserChangesNothing) {
  enterFirmwarePage();
  // An empty path from the chooser counts as a cancel. The Browse button's caption and position
  // are checked while the page is showing.
  browseTo("");
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(selectedFirmware(), "B.bin");
  EXPECT_EQ(step3->cmdBrowse()->text(), QStringLiteral("Browse..."));
  EXPECT_TRUE(step3->rect().contains(step3->cmdBrowse()->geometry()));
}

}  // namespace
