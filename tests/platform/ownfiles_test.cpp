/*
 * Tests ownFileReplacedBy, which, given a folder, a name and an OwnFileUse, returns a description
 * of the program's own file or folder that writing the name would replace, or "" when the name may
 * be written there. The same guard serves downloads and program updates, and the rows show where
 * they differ. ownFileRefusal then turns such a description into the sentence shown to the user.
 * The scratch folder holds a help folder, an unrelated notes folder, a history.txt and a link to
 * it, so that real entries on disk decide some rows too.
 */
#include "platform/ownfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratchfolder.h"

namespace {

// One guard for every writer: which names may land in the program's folder, and why not.
TEST(OwnFiles, EveryOwnFileIsRefusedInAnyLetterCase) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder.path("help"));
  std::filesystem::create_directory(folder.path("notes"));
  std::ofstream(folder.path("history.txt")) << "a line\n";
  // log.txt is a symbolic link to history.txt, so writing log.txt would overwrite history.txt; the
  // expected row names the link's target, not the link.
  ASSERT_EQ(::symlink("history.txt", folder.path("log.txt").c_str()), 0);
  const std::string where = folder.folder().string();
  const struct {
    const char* name;
    OwnFileUse use;
    // The description names the file in its own spelling, not the spelling asked for.
    const char* replaced;  // "" when the name may be written
  } rows[] = {
      {"history.txt", OwnFileUse::Download, "the program's own history.txt"},
      {"HISTORY.TXT", OwnFileUse::Download, "the program's own history.txt"},
      {"ports.txt", OwnFileUse::Download, "the program's own ports.txt"},
      {"debugexe.txt", OwnFileUse::ProgramUpdate, "the program's own debugexe.txt"},
      {"Pylorn.ini", OwnFileUse::ProgramUpdate, "the program's own Pylorn.ini"},
      {"pylorn.VER", OwnFileUse::Download, "the program's own Pylorn.ver"},
      {"WebUpdate.sh", OwnFileUse::ProgramUpdate, "the program's own WebUpdate.sh"},
      {"journal.txt", OwnFileUse::Download, "the program's own journal.txt"},
      {"help", OwnFileUse::ProgramUpdate, "the program's own help folder"},
      {"Ports", OwnFileUse::ProgramUpdate, "the program's own ports folder"},
      {"Backup-1A2B-2026-12-13.bin", OwnFileUse::Download,
       "the program's own backup Backup-1A2B-2026-12-13.bin"},
      {"backup-1A2B-2026-12-13.txt", OwnFileUse::ProgramUpdate,
       "the program's own backup backup-1A2B-2026-12-13.txt"},
      {"notes", OwnFileUse::Download, "the folder notes"},
      {"log.txt", OwnFileUse::Download, "the program's own history.txt"},
      {"Pylorn", OwnFileUse::Download, "the program's own Pylorn"},
      {"pylorn-cli", OwnFileUse::Download, "the program's own pylorn-cli"},
      {"Pylorn", OwnFileUse::ProgramUpdate, ""},
      {"pylorn-cli", OwnFileUse::ProgramUpdate, ""},
      {"GT-410.bin", OwnFileUse::Download, ""},
      {"GT-410.txt", OwnFileUse::Download, ""},
      {"Pylorn.chm", OwnFileUse::ProgramUpdate, ""},
  };
  // Names match in any letter case: "HISTORY.TXT" and "pylorn.VER" are refused as history.txt and
  // Pylorn.ver, and "Ports" as the ports folder. Backup names are refused whatever their case or
  // extension. The two executables are refused for a download but allowed for a program update,
  // while ordinary names such as the firmware files pass. Any existing folder, like notes, is
  // refused as "the folder notes".
  for (const auto& row : rows)
    EXPECT_EQ(ownFileReplacedBy(where, row.name, row.use), row.replaced) << row.name;
  // The refusal puts "it would replace " before the description.
  EXPECT_EQ(ownFileRefusal("the program's own history.txt"),
            "it would replace the program's own history.txt");
}

}  // namespace
