/*
 * Tests reading, writing and looking up a version table: LoadVersions fills a VersionTable from a
 * file, SaveVersions writes it back, and lookup finds a row by its Csum. Each test loads a fixture
 * before it checks rows, saved bytes or lookups, and file() gives paths in the test's scratch
 * folder for output.
 */
#include "settings/versionfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixturefiles.h"

namespace {

class VersionFile : public fixtures::ScratchFolderTest {};

TEST_F(VersionFile, LoadsRowsOfTheVersionsSectionOnly) {
  VersionTable table;
  LoadVersions(table, fixtures::path("versions/mixed.ver"));
  // The count must match first, so the loop below never indexes gVersions past the rows that were
  // loaded.
  ASSERT_EQ(table.gVersionCount(), 6);
  struct Row {
    std::string Flag, TypeName, Csum;
    int Major, Minor;
  };
  const std::vector<Row> expected = {
      {"A", "GT", "1A2B", 4, 6},           {"X", "Y", "Z", 0, 0},  // three fields
      {"I", "Deluxe", "1a2b", 5, 12},                              // sixth field ignored
      {"A", " GT", " 3C4D", 2, 4},          // blanks stay in text pieces; 3.5 rounds to 4
      {"A", "Big", "FFFF", 32767, -32768},  // out of 16-bit range: clamped
      {"A", "Half", "0001", 2, 0},          // halves to even
  };
  // Rows are compared in file order, and the row number in each failure message counts from 1.
  for (size_t i = 0; i < expected.size(); ++i) {
    const VersionRow& row = table.gVersions[i];
    EXPECT_EQ(row.Flag, expected[i].Flag) << "row " << i + 1;
    EXPECT_EQ(row.TypeName, expected[i].TypeName) << "row " << i + 1;
    EXPECT_EQ(row.Csum, expected[i].Csum) << "row " << i + 1;
    EXPECT_EQ(row.Major, expected[i].Major) << "row " << i + 1;
    EXPECT_EQ(row.Minor, expected[i].Minor) << "row " << i + 1;
  }
}

TEST_F(VersionFile, SaveWritesTheDocumentedLinesAndRoundTripsByteExact) {
  VersionTable table;
  LoadVersions(table, fixtures::path("versions/mixed.ver"));
  // The saved file must match mixed.expected byte for byte.
  ASSERT_TRUE(SaveVersions(table, file("Pylorn.ver")));
  const std::string expected = fixtures::read(fixtures::path("versions/mixed.expected"));
  EXPECT_EQ(fixtures::read(file("Pylorn.ver")), expected);

  // Reloading the saved file and saving it again must give the same bytes, so a second load and
  // save changes nothing.
  VersionTable again;
  LoadVersions(again, file("Pylorn.ver"));
  ASSERT_TRUE(SaveVersions(again, file("second.ver")));
  EXPECT_EQ(fixtures::read(file("second.ver")), expected);
}

TEST_F(VersionFile, MissingOrHeaderlessFileGivesEmptyTable) {
  VersionTable table;
  // A leftover row shows that LoadVersions empties the table even when the file is missing, has no
  // header or is empty.
  table.gVersions.push_back({"A", "Old", "0000", 1, 1});
  LoadVersions(table, file("none.ver"));
  EXPECT_EQ(table.gVersionCount(), 0);
  LoadVersions(table, fixtures::path("versions/no_header.ver"));
  EXPECT_EQ(table.gVersionCount(), 0);
  fixtures::write(file("empty.ver"), "");
  LoadVersions(table, file("empty.ver"));
  EXPECT_EQ(table.gVersionCount(), 0);
  // An empty table still saves its section header, ending in CR LF.
  ASSERT_TRUE(SaveVersions(table, file("empty.ver")));
  EXPECT_EQ(fixtures::read(file("empty.ver")), "[VERSIONS]\r\n");
}

TEST_F(VersionFile, FailedSaveKeepsOldTableFile) {
  const std::string old = fixtures::read(fixtures::path("versions/mixed.expected"));
  fixtures::write(file("Pylorn.ver"), old);
  VersionTable table;
  // The save targets a folder that does not exist, so it returns false, and the Pylorn.ver already
  // in the scratch folder keeps its bytes.
  EXPECT_FALSE(SaveVersions(table, file("no-folder/Pylorn.ver")));
  EXPECT_EQ(fixtures::read(file("Pylorn.ver")), old);
}

TEST(VersionLookup, FirstRowWhoseCsumMatchesInAnyCase) {
  VersionTable table;
  LoadVersions(table, fixtures::path("versions/mixed.ver"));
  struct Case {
    std::string name, csum;
    const char* typeName;  // nullptr: not found
  };
  // Matching ignores case but not blanks, so the row stored as " 3C4D" is never found by "3C4D".
  const std::vector<Case> cases = {
      {"upper-case query, first of two rows", "1A2B", "GT"},
      {"lower-case query", "1a2b", "GT"},
      {"another row", "ffff", "Big"},
      {"blank before the Csum never matches", "3C4D", nullptr},
      {"unknown Csum", "0000", nullptr},
      {"empty query", "", nullptr},
  };
  for (const Case& row : cases) {
    const VersionRow* found = table.lookup(row.csum);
    if (row.typeName == nullptr) {
      EXPECT_EQ(found, nullptr) << row.name;
    } else {
      ASSERT_NE(found, nullptr) << row.name;
      EXPECT_EQ(found->TypeName, row.typeName) << row.name;
    }
  }
  EXPECT_EQ(VersionTable{}.lookup("1A2B"), nullptr);
  // A row whose Csum is written in lower case is found by the upper-case word.
  table.gVersions.erase(table.gVersions.begin());
  ASSERT_NE(table.lookup("1A2B"), nullptr);
  EXPECT_EQ(table.lookup("1A2B")->TypeName, "Deluxe");
}

TEST(VersionLookup, MinorIsWrittenWithAtLeastTwoDigits) {
  // The minor is padded to two digits after its sign, so -5 gives "-05", and 123 keeps all three
  // digits.
  EXPECT_EQ(minorText(6), "06");
  EXPECT_EQ(minorText(0), "00");
  EXPECT_EQ(minorText(12), "12");
  EXPECT_EQ(minorText(123), "123");
  EXPECT_EQ(minorText(-5), "-05");
  EXPECT_EQ(versionText(4, 6), "4.06");
  EXPECT_EQ(releaseText("GT", 4, 12), "GT 4.12");
}

}  // namespace
