/*
 * Tests the journal that beginFlashOperation writes before a flash operation: a first line with a
 * process id and then a ready history line with a "did not finish" outcome.
 * takeUnfinishedOperation turns a journal whose process is gone into a message, moves its line
 * into the history and deletes the journal; a journal of a running process is left alone.
 * unfinishedProgramming then reads the history by port. programming and append build records of
 * one fixed programming.
 */
#include "engine/journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratchfolder.h"

namespace {

// Every field but outcome and duration, the way beginFlashOperation receives it.
HistoryRecord programming(const std::string& port) {
  HistoryRecord record;
  record.when = "2026-12-13 12:00:00";
  record.port = port;
  record.handControl = "GT 4.06 CSUM 1234";
  record.operation = "program GT-410.bin GT 4.10 CSUM 3C4D";
  return record;
}

// Appends one finished record; a failed ASSERT here ends only this helper, while the test goes on
// with a recorded failure.
void append(const std::string& folder, const std::string& port, const std::string& operation,
            const std::string& outcome) {
  HistoryRecord record = programming(port);
  record.operation = operation;
  record.outcome = outcome;
  record.duration = "1 s";
  ASSERT_TRUE(appendHistory(folder, record));
}

// A journal of a program that still runs (process 1) is its own; one of a program that is gone
// becomes a history line and a message, once.
TEST(Journal, AJournalLeftByAProgramThatIsGoneIsToldOnce) {
  ScratchFolder folder;
  const std::string where = folder.folder().string();
  ASSERT_TRUE(beginFlashOperation(where, programming("COM1 /dev/ttyUSB0")));
  // The text after the first newline is the history line that stands if the program dies during
  // the operation.
  std::string journal = readFileText(folder.path("journal.txt"));
  const std::string line = journal.substr(journal.find('\n') + 1);
  EXPECT_EQ(line,
            "2026-12-13 12:00:00 | COM1 /dev/ttyUSB0 | GT 4.06 CSUM 1234 | program GT-410.bin GT 4.10 "
            "CSUM 3C4D | Did not finish: the program ended during it; program it again | -\n");

  // Process 1 exists on a POSIX system, so the journal counts as belonging to a running program
  // and is kept.
  std::ofstream(folder.path("journal.txt"), std::ios::binary) << "1\n" << line;
  EXPECT_EQ(takeUnfinishedOperation(where), "") << "process 1 runs";
  EXPECT_TRUE(std::filesystem::exists(folder.path("journal.txt")));

  // A process id taken to belong to no running process: the journal is reported, moved into the
  // history and removed.
  std::ofstream(folder.path("journal.txt"), std::ios::binary) << "2147483000\n" << line;
  EXPECT_EQ(takeUnfinishedOperation(where),
            "The last operation on COM1 /dev/ttyUSB0 did not finish: program GT-410.bin GT 4.10 CSUM 3C4D, "
            "started 2026-12-13 12:00:00, on a hand control with GT 4.06 CSUM 1234.\r\n\r\nThe program ended "
            "during it. The hand control's firmware is incomplete: start it in its programming mode and "
            "program it again.");
  EXPECT_EQ(readFileText(folder.path("history.txt")), line);
  EXPECT_FALSE(std::filesystem::exists(folder.path("journal.txt")));
  // A second take finds no journal, so the message is given only once.
  EXPECT_EQ(takeUnfinishedOperation(where), "");
  // The moved line now counts as an unfinished programming on COM1, with no CSUM to go by.
  EXPECT_NE(unfinishedProgramming(where, "", {"COM1"}), "");
}

// A hand control that does not answer is known by its port only.
TEST(Journal, TheLastProgrammingOnAPortTellsWhetherItsFirmwareIsIncomplete) {
  // The record's port field "COM1 /dev/ttyUSB0" holds two names, and a query matches when any of
  // its names equals either one.
  ScratchFolder folder;
  const std::string where = folder.folder().string();
  const std::string program = "program GT-410.bin GT 4.10 CSUM 3C4D";
  // An empty history warns of nothing.
  EXPECT_EQ(unfinishedProgramming(where, "", {"COM1"}), "");
  append(where, "COM1 /dev/ttyUSB0", program, "Stopped by a signal during the runs: program it again");
  EXPECT_EQ(unfinishedProgramming(where, "", {"COM1"}),
            "Firmware incomplete: the last programming stopped at 12:00. Program it again.");
  EXPECT_EQ(unfinishedProgramming(where, "", {"COM2"}), "") << "another port";
  EXPECT_NE(unfinishedProgramming(where, "", {"COM9", "/dev/ttyUSB0"}), "") << "the same device";
  // A prefix of /dev/ttyUSB0 does not match.
  EXPECT_EQ(unfinishedProgramming(where, "", {"/dev/ttyUSB"}), "") << "a name is compared whole";
  append(where, "COM1 /dev/ttyUSB0", "verify against GT-410.bin", "3 blocks differ");
  EXPECT_NE(unfinishedProgramming(where, "", {"COM1"}), "") << "a failed comparison proves nothing";
  append(where, "COM1 /dev/ttyUSB0", "verify against GT-410.bin", "Contents are Identical");
  EXPECT_EQ(unfinishedProgramming(where, "", {"COM1"}), "");
  // The outcome a journal leaves behind counts as unfinished like a stopped one.
  append(where, "COM1 /dev/ttyUSB0", program,
         "Did not finish: the program ended during it; program it again");
  EXPECT_NE(unfinishedProgramming(where, "", {"COM1"}), "");
  append(where, "COM1 /dev/ttyUSB0", program, "Programming Complete");
  EXPECT_EQ(unfinishedProgramming(where, "", {"COM1"}), "");
}

}  // namespace
