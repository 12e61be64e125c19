// Which firmware file is meant and whether its release may be programmed: the rules the window
// and pylorn-cli share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/programstate.h"
#include "pages/firmwareimport.h"
#include "pages/firmwarelist.h"
#include "pages/pagetexts.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"

namespace {

namespace fs = std::filesystem;

// The program's folder and the folder the user starts from, each with its own files.
class FirmwareFileMeant : public ::testing::Test {
 protected:
  // Both folders have a Both.bin, only launch has Here.bin, only program has Downloaded.bin, and
  // launch also has a sub folder. The current folder is saved first and then set to launch, so
  // relative names resolve there.
  FirmwareFileMeant() {
    for (const char* name : {"Both.bin", "Here.bin"}) std::ofstream(launch.path(name)) << "x";
    for (const char* name : {"Both.bin", "Downloaded.bin"}) std::ofstream(program.path(name)) << "x";
    fs::create_directory(launch.path("sub"));
    m_before = fs::current_path();
    fs::current_path(launch.folder());
  }
  // The saved folder is restored so that later tests do not run from the scratch folder.
  ~FirmwareFileMeant() override { fs::current_path(m_before); }

  ScratchFolder launch{"launch"};
  ScratchFolder program{"program"};

 private:
  fs::path m_before;
};

// A bare name is looked for in the current folder first and then in the program's folder. A name
// that has a folder part, or a full path, is resolved only as given. A name found nowhere is still
// resolved against the current folder, so the caller can report it as missing.
TEST_F(FirmwareFileMeant, TheCurrentFolderFirstThenThePrograms) {
  struct Row {
    const char* name;
    std::string given;
    std::string meant;
  };
  const std::vector<Row> rows = {
      {"a file of the current folder", "Here.bin", launch.path("Here.bin")},
      {"in both folders: the current one wins", "Both.bin", launch.path("Both.bin")},
      {"a bare name only the program's folder has", "Downloaded.bin", program.path("Downloaded.bin")},
      {"a name with a folder never looks in the program's", "sub/../Downloaded.bin",
       launch.path("Downloaded.bin")},
      {"nowhere: the name from the current folder, to be reported missing", "Gone.bin",
       launch.path("Gone.bin")},
      {"a full path stays", program.path("Both.bin"), program.path("Both.bin")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same program folder is passed for every row; only the given name changes.
    EXPECT_EQ(firmwareFileMeant(row.given, program.folder().string()), row.meant);
  }
}

// The version table knows only release 1A2B. The unknown release 0x9999 shows that the answer to
// the one question decides the result.
TEST(ReleaseAccepted, AnUnknownReleaseNeedsTheUsersYes) {
  struct Row {
    const char* name;
    uint16_t csum;
    std::vector<PromptAnswer> answers;
    bool accepted;
    size_t questions;
  };
  const std::vector<Row> rows = {
      {"a release the table knows: nothing asked", 0x1A2B, {}, true, 0},
      {"unknown, Yes", 0x9999, {PromptAnswer::Yes}, true, 1},
      {"unknown, No", 0x9999, {PromptAnswer::No}, false, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgramState state;
    state.versions.gVersions = {{"", "Alt-Az", "1A2B", 2, 5}};
    // The release word is stored low byte first: for 0x1A2B, 0x2B goes at kCsumAddress and 0x1A at
    // the address after it.
    state.FirmwareImage.set(FirmwareImage::kCsumAddress, static_cast<uint8_t>(row.csum & 0xFF));
    state.FirmwareImage.set(FirmwareImage::kCsumAddress + 1, static_cast<uint8_t>(row.csum >> 8));
    ScriptedPrompter prompter;
    for (PromptAnswer answer : row.answers) prompter.answer(answer);
    EXPECT_EQ(releaseAccepted(state, prompter), row.accepted);
    // A wrong count ends the whole test, not just this row.
    ASSERT_EQ(prompter.prompts().size(), row.questions);
    // A known release asks nothing, so there is no prompt to look at.
    if (row.questions == 0) continue;
    EXPECT_EQ(prompter.last().kind, PromptKind::UnsupportedFirmware);
    EXPECT_EQ(prompter.last().text, PageTexts::kNotSupported);
    EXPECT_EQ(prompter.last().icon, PromptIcon::Question);
    EXPECT_EQ(prompter.last().buttons, PromptButtons::YesNo);
  }
}

}  // namespace
