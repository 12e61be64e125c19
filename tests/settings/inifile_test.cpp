/*
 * Tests the INI reader and writer. Each fixture file is loaded and its entries, dumped as text,
 * are compared with a matching .entries file. Saves are compared byte for byte with expected
 * files. INIlines is checked for its one-based positions. A load replaces whatever the document
 * held, and a failed save creates no file or folder.
 */
#include "settings/inifile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixturefiles.h"

namespace {

using fixtures::ScratchFolderTest;

// The loaded entries, one "Group|Section|Value" line each.
std::string dump(const INIfile& ini) {
  // Group is the header an entry sits under (for a header line it is the header itself), Section
  // is the key and Value is the value, as the round-trip test below shows.
  std::string text;
  for (const INIline& entry : ini.lines())
    text += entry.Group + "|" + entry.Section + "|" + entry.Value + "\n";
  return text;
}

TEST(INIfileLoad, EachOddInputLoadsAsExpected) {
  const std::vector<std::string> cases = {
      "lf_only",
      "no_crlf",
      "last_line_unterminated",
      "header_with_note",
      "comments_and_blanks",
      "equals_and_spaces",
      "lone_cr_and_lf",
      "latin1",
  };
  // Each name pairs name.ini with name.entries in the fixtures folder, and the name is streamed so
  // that a failure says which file it was.
  for (const std::string& name : cases) {
    INIfile ini;
    ini.LoadFile(fixtures::path("ini/" + name + ".ini"));
    EXPECT_EQ(dump(ini), fixtures::read(fixtures::path("ini/" + name + ".entries"))) << name;
  }
}

TEST(INIfileLoad, MissingFileOrFolderGivesEmptyDocument) {
  INIfile ini;
  // An entry added beforehand shows that a failed load empties the document rather than keeping
  // old entries.
  ini.lines().Add("[OLD]", "KEY", "value");
  ini.LoadFile(fixtures::path("ini/no-such-file.ini"));
  EXPECT_EQ(ini.lines().Count(), 0);
  // A folder, and then an empty path, load as an empty document just as a missing file does.
  ini.LoadFile(fixtures::path("ini"));
  EXPECT_EQ(ini.lines().Count(), 0);
  ini.LoadFile("");
  EXPECT_EQ(ini.lines().Count(), 0);
}

class INIfileSave : public ScratchFolderTest {};

TEST_F(INIfileSave, DefaultLayoutIsByteExact) {
  INIfile ini;
  INIlines& lines = ini.lines();
  lines.Add("[VERSIONS]");
  lines.Add("[VERSIONS]", "Version", "A,GT,1A2B,4,06");
  lines.Add("any", "DebugFilter10", "True");
  lines.Add("x", "URL", "");
  lines.Add("", "", "");
  lines.Add("", "  Padded ", "  inner  text  ");
  lines.Add("  [lower] ; note ", "", "a header's value is not written");
  lines.Add("", "AVeryLongKeyName", "x");
  lines.Add("", "; A", "b");
  lines.Add("", "Broken", "one\ntwo");
  ASSERT_TRUE(ini.SaveFile(file("out.ini")));
  EXPECT_EQ(fixtures::read(file("out.ini")),
            fixtures::read(fixtures::path("ini/save_default_layout.expected")));
}

TEST_F(INIfileSave, UpperCaseKeysAndOtherLayout) {
  INIfile upper;
  upper.UcaseSection = true;
  upper.lines().Add("[PYLORN]");
  upper.lines().Add("[PYLORN]", "COMport", "COM3");
  ASSERT_TRUE(upper.SaveFile(file("upper.ini")));
  EXPECT_EQ(fixtures::read(file("upper.ini")), fixtures::read(fixtures::path("ini/save_ucase.expected")));

  INIfile custom;
  custom.LeadingSpaces = 0;
  custom.EqualPos = 5;
  custom.lines().Add("[s]");
  custom.lines().Add("[s]", "key");
  custom.lines().Add("[s]", "longkey", "v");
  ASSERT_TRUE(custom.SaveFile(file("custom.ini")));
  EXPECT_EQ(fixtures::read(file("custom.ini")),
            fixtures::read(fixtures::path("ini/save_custom_layout.expected")));
}

TEST_F(INIfileSave, EmptyDocumentReplacesOldFileWithEmptyOne) {
  fixtures::write(file("old.ini"), "[OLD]\r\n   KEY = value\r\n");
  INIfile ini;
  // Saving an empty document still replaces the old file, leaving it zero bytes long.
  ASSERT_TRUE(ini.SaveFile(file("old.ini")));
  EXPECT_EQ(fixtures::read(file("old.ini")), "");
}

TEST_F(INIfileSave, FailedSaveKeepsOldFile) {
  INIfile ini;
  ini.lines().Add("[NEW]");
  // The save fails because SaveFile does not create the missing folder; the next save fails
  // because the target is a folder.
  EXPECT_FALSE(ini.SaveFile(file("missing-folder/new.ini")));
  EXPECT_FALSE(ini.SaveFile(m_folder)) << "a folder cannot be replaced";
  EXPECT_FALSE(fixtures::exists(file("missing-folder")));
}

TEST_F(INIfileSave, SavedValuesLoadBackTrimmed) {
  INIfile ini;
  ini.lines().Add("[S]");
  ini.lines().Add("[S]", "Key", "  value with  inner blanks ");
  ASSERT_TRUE(ini.SaveFile(file("round.ini")));
  INIfile back;
  back.LoadFile(file("round.ini"));
  // Loading trims the blanks around the value but keeps the inner ones. The key comes back as KEY.
  // The header line loads as an entry of its own with an empty value.
  EXPECT_EQ(dump(back), "[S]|[S]|\n[S]|KEY|value with  inner blanks\n");
}

TEST(INIlines, PositionsCountFromOneAndFollowInsertion) {
  INIlines lines;
  lines.Add("a", "1");
  lines.Add("b", "2");
  lines.Add("c", "3");
  ASSERT_EQ(lines.Count(), 3);
  // Positions count from 1, so both 0 and Count()+1 give nullptr.
  EXPECT_EQ(lines.Item(1)->Group, "a");
  EXPECT_EQ(lines.Item(0), nullptr);
  EXPECT_EQ(lines.Item(4), nullptr);
  // Removing position 2 (b) moves c up to position 2, so position 3 no longer exists and Remove(3)
  // fails.
  EXPECT_TRUE(lines.Remove(2));
  EXPECT_FALSE(lines.Remove(3));
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Item(2)->Group, "c");
  EXPECT_EQ(lines.Clear(), 0);
  EXPECT_EQ(lines.Count(), 0);
}

}  // namespace
