/*
 * Tests the file helpers against a fresh scratch folder: whether a readable file exists, replacing
 * a file whole through a temporary file, appending whole lines, cutting off an unfinished last
 * line, and probing a folder before writing there. After each write the folder's listing is
 * checked, proving that no temporary or probe file stays behind. FileSizeLimit, held within a
 * block, makes a write fail partway with EFBIG, so failure paths run on a real file. Results are
 * FileResult values that test false on failure and carry the error number in error, which
 * fileProblemCause and couldNotSave turn into words.
 */
#include "platform/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/filesizelimit.h"
#include "support/scratchfolder.h"

namespace {

// A fresh, empty folder per test, removed with its files afterwards.
class FilesTest : public ::testing::Test {
 protected:
  // A test may take the folder's permissions away; the scratch folder needs them to go.
  void TearDown() override { ::chmod(m_folder.c_str(), 0700); }

  // Joins a bare name onto the scratch folder with "/".
  std::string path(const std::string& name) const { return m_folder + "/" + name; }

  // Lists the folder's names in readdir order, without "." and ".."; a folder that cannot be
  // opened yields an empty list. Each comparison with it expects one name or checks only the
  // count, so the order does not matter.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(m_folder.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  // Reads in binary mode so "\r\n", zero and 0x1a bytes come back unchanged.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScratchFolder m_scratch{"files"};
  // Initialised from m_scratch, which works only because m_scratch is declared first and members
  // are initialised in declaration order.
  std::string m_folder = m_scratch.folder().string();
};

TEST_F(FilesTest, FileExistsOnlyForReadableFiles) {
  EXPECT_FALSE(FileExists(path("missing.bin")));
  // An empty path counts as no file.
  EXPECT_FALSE(FileExists(""));
  std::ofstream(path("present.bin")) << "x";
  EXPECT_TRUE(FileExists(path("present.bin")));
  ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
  EXPECT_FALSE(FileExists(path("sub"))) << "a folder is not a file";
}

TEST_F(FilesTest, WritesNewFileAndReplacesOldOneCompletely) {
  const std::string file = path("Pylorn.ini");
  ASSERT_TRUE(writeFileAtomically(file, std::string("first, longer content\r\n")));
  EXPECT_EQ(read(file), "first, longer content\r\n");
  ASSERT_TRUE(writeFileAtomically(file, std::string("two\r\n")));
  EXPECT_EQ(read(file), "two\r\n");
  // Empty content truncates the file to zero bytes, so an empty write is not skipped.
  ASSERT_TRUE(writeFileAtomically(file, std::string()));
  EXPECT_EQ(read(file), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"Pylorn.ini"}) << "no temporary file is left behind";
}

TEST_F(FilesTest, KeepsBinaryBytesAndPermissions) {
  const std::string file = path("image.bin");
  // The length 5 is given explicitly because the bytes start with a zero, where the plain C string
  // constructor would stop.
  const std::string bytes("\0\xff\r\n\x1a", 5);
  ASSERT_TRUE(writeFileAtomically(file, bytes));
  // The mode set between the two writes must survive the second one, so a replacing write keeps
  // the old file's permissions rather than the temporary file's.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(file, bytes + bytes));
  EXPECT_EQ(read(file), bytes + bytes);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, FailedWriteLeavesOldFileIntact) {
  // A target that is a folder cannot be replaced by a file: the rename fails after the write.
  ASSERT_EQ(::mkdir(path("sub").c_str(), 0700), 0);
  // Three failing targets: an existing folder, a file in a missing folder, and an empty path; each
  // returns false.
  EXPECT_FALSE(writeFileAtomically(path("sub"), std::string("data")));
  EXPECT_FALSE(writeFileAtomically(path("missing-folder/file.txt"), std::string("data")));
  EXPECT_FALSE(writeFileAtomically("", std::string("data")));
  EXPECT_EQ(entries(), std::vector<std::string>{"sub"}) << "the temporary file is removed again";
}

TEST_F(FilesTest, SkipsTemporaryNamesInUse) {
  const std::string file = path("Pylorn.ver");
  ASSERT_TRUE(writeFileAtomically(file, std::string("old")));
  // Names another writer holds (here: dangling links) are never opened or overwritten.
  const std::string stem = path(".Pylorn.ver.tmp" + std::to_string(::getpid()) + "-");
  ASSERT_EQ(::symlink("/nonexistent/a", (stem + "0").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/b", (stem + "1").c_str()), 0);
  EXPECT_TRUE(writeFileAtomically(file, std::string("new")));
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(entries().size(), 3u);
}

// A full disk: the old file stays whole, no temporary file is left, and the cause is named.
TEST_F(FilesTest, AFullDiskKeepsTheOldFileAndNamesTheCause) {
  const std::string file = path("Pylorn.ver");
  ASSERT_TRUE(writeFileAtomically(file, std::string("old table")));
  FileResult result;
  {
    // The limit is held only inside the braces, so the reads and listings below run after it is
    // destroyed; 1000 bytes exceed its 64.
    FileSizeLimit full(64);
    result = writeFileAtomically(file, std::string(1000, 'x'));
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, EFBIG);
  EXPECT_EQ(read(file), "old table");
  EXPECT_EQ(entries(), std::vector<std::string>{"Pylorn.ver"}) << "the temporary file is removed again";
  // Only the file's own name appears in the message, not the folder: the full path becomes
  // "Pylorn.ver", followed by the cause for ENOSPC.
  EXPECT_EQ(couldNotSave(file, {ENOSPC}), "Could not save Pylorn.ver: the disk is full.");
}

TEST_F(FilesTest, EachCauseHasItsWords) {
  const struct {
    int error;
    const char* words;
  } rows[] = {{ENOSPC, "the disk is full"},
              {EDQUOT, "the disk quota is used up"},
              {EFBIG, "the file is larger than this system allows"},
              {EROFS, "the folder is on a read-only disk"},
              {EACCES, "permission denied"},
              {ENOENT, "the folder does not exist"}};
  // The error number is streamed on failure, so the failing row can be named.
  for (const auto& row : rows) EXPECT_EQ(fileProblemCause(row.error), row.words) << row.error;
}

// A line that does not fit is cut off again: the next line never glues onto half a record.
TEST_F(FilesTest, AppendedLinesAreWholeOrAbsent) {
  const std::string file = path("history.txt");
  ASSERT_TRUE(appendLine(file, "2026-12-13 first"));
  FileResult cut;
  {
    // The first line takes 17 bytes (16 characters and the newline) of the 30 allowed, so the
    // 35-byte second line cannot fit. Its partial bytes must be removed again, or the third line
    // would continue half of the second.
    FileSizeLimit full(30);
    cut = appendLine(file, "2026-12-13 second, too long to fit");
  }
  EXPECT_EQ(cut.error, EFBIG);
  ASSERT_TRUE(appendLine(file, "2026-12-13 third"));
  EXPECT_EQ(read(file), "2026-12-13 first\n2026-12-13 third\n");
}

TEST_F(FilesTest, AnUnfinishedLastLineIsCutOffAtTheNextStart) {
  const std::string file = path("history.txt");
  std::ofstream(file, std::ios::binary) << "whole line\n2026-12-";
  // The file is cut back to just after its last newline; a second call finds nothing to cut, and a
  // missing file also counts as success.
  EXPECT_TRUE(cutUnfinishedLine(file));
  EXPECT_EQ(read(file), "whole line\n");
  EXPECT_TRUE(cutUnfinishedLine(file));
  EXPECT_EQ(read(file), "whole line\n") << "a whole file stays as it is";
  EXPECT_TRUE(cutUnfinishedLine(path("missing.txt")));
}

TEST_F(FilesTest, AFolderIsCheckedBeforeAnythingIsWrittenThere) {
  EXPECT_TRUE(checkWritableFolder(m_folder));
  EXPECT_EQ(checkWritableFolder(path("missing")).error, ENOENT);
  std::ofstream(path("plain")) << "x";
  // A plain file in place of the folder gives ENOTDIR, a missing folder ENOENT.
  EXPECT_EQ(checkWritableFolder(path("plain")).error, ENOTDIR);
  EXPECT_TRUE(entries() == std::vector<std::string>{"plain"}) << "the probe is removed again";
}

}  // namespace
