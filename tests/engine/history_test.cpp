// What the history tells about a hand control's firmware.
#include "engine/history.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratchfolder.h"

namespace {

// Each row writes its lines into a fresh history file and expects unfinishedProgramming, given the
// CSUM the hand control reports now, to return either the warning or an empty string. A stopped or
// lost programming keeps warning until a later complete programming or identical verification.
TEST(UnfinishedProgramming, TheLastProgrammingOrIdenticalVerificationDecides) {
  // A programming stopped by the user; its line names both the CSUM before (1A2B) and the CSUM of
  // the image (3C4D), so a hand control reporting either one matches it.
  const std::string stopped =
      "2026-12-12 11:32:05 | COM1 | Alt-Az 2.05 CSUM 1A2B | program B.bin Alt-Az 2.10 CSUM 3C4D | "
      "Stopped by the user | 40 s";
  const std::string lost =
      "2026-12-12 11:32:05 | COM1 | Alt-Az 2.05 CSUM 1A2B | program B.bin Alt-Az 2.10 CSUM 3C4D | "
      "Connection lost | 40 s";
  // Everything was written but the check failed; the expected message quotes this outcome's block
  // count and this record's time.
  const std::string differs =
      "2026-12-12 11:39:00 | COM1 | Alt-Az 2.10 CSUM 3C4D | program B.bin Alt-Az 2.10 CSUM 3C4D | "
      "2 blocks differ | 7 min 2 s";
  const std::string complete =
      "2026-12-12 11:50:00 | COM1 | Alt-Az 2.10 CSUM 3C4D | program B.bin Alt-Az 2.10 CSUM 3C4D | "
      "Programming Complete | 7 min 2 s";
  const std::string identical =
      "2026-12-12 12:00:00 | COM1 | Alt-Az 2.10 CSUM 3C4D | verify against B.bin Alt-Az 2.10 CSUM 3C4D | "
      "Contents are Identical | 7 min 2 s";
  const std::string differentVerify =
      "2026-12-12 12:10:00 | COM1 | Alt-Az 2.10 CSUM 3C4D | verify against B.bin Alt-Az 2.10 CSUM 3C4D | "
      "1 block differs | 7 min 2 s";
  // A read-back has no programming outcome, so in the rows that end with it the earlier stopped
  // programming still decides.
  const std::string readBack =
      "2026-12-12 12:20:00 | COM1 | Alt-Az 2.10 CSUM 3C4D | read back | Stopped by the user | 3 s";
  // Expected for both the stopped and the lost line; its time is taken from the stopped record,
  // not from any later line.
  const std::string kStopped =
      "Firmware incomplete: the last programming stopped at 11:32. Program it again.";
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::string csum;
    std::string says;
  };
  // The lower-case "1a2b" still matches the record's 1A2B. FFFF, a blank CSUM word, is named in no
  // line yet still gets the warning, while another CSUM such as 5E6F gets none.
  const std::vector<Row> rows = {
      {"no history", {}, "3C4D", ""},
      {"stopped: the new CSUM is reported", {stopped}, "3C4D", kStopped},
      {"stopped: the old CSUM is still reported", {stopped}, "1a2b", kStopped},
      {"the line went away", {lost}, "3C4D", kStopped},
      {"stopped before the block of the CSUM: blank flash", {stopped, readBack}, "FFFF", kStopped},
      {"written, but blocks differ",
       {differs},
       "3C4D",
       "Firmware incomplete: after the last programming at 11:39, 2 blocks differ. Program it again."},
      {"programmed whole after", {stopped, complete}, "3C4D", ""},
      {"an identical verification after", {stopped, identical}, "3C4D", ""},
      {"a verification with differences or a read changes nothing",
       {stopped, differentVerify, readBack},
       "3C4D",
       kStopped},
      {"another hand control", {stopped}, "5E6F", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A scratch folder for each row, so no history carries over from one row to the next.
    ScratchFolder folder("history");
    {
      std::ofstream file(folder.path(kHistoryFile), std::ios::binary);
      // Lines end in CR LF, the form the history reader is expected to accept.
      for (const std::string& line : row.lines) file << line << "\r\n";
    }
    EXPECT_EQ(unfinishedProgramming(folder.folder().string(), row.csum), row.says);
  }
}

}  // namespace
