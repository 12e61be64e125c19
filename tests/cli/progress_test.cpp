/*
 * Unit tests of the console-side progress pieces, run in process with no simulator.
 * formatProgressLine adds an optional speed and time left to a status text. ProgressMeter turns
 * (milliseconds, bytes done) samples into those two values. WorkMap counts the bytes of the blocks
 * that programming or verifying handles. Console makes progress lines overwrite one another on a
 * terminal, and gives every other message a line of its own.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/console.h"
#include "engine/firmwareimage.h"
#include "engine/progressmeter.h"

namespace {

TEST(CliProgress, LineFormatting) {
  struct Row {
    const char* name;
    std::optional<double> rate;
    std::optional<int64_t> left;
    std::string line;
  };
  const std::string text = "Programming Hand Control : 37%";
  // Worked values: 1945.6 / 1024 rounds to 1.9 KB/s, and 65 s shows as 1:05. Below 1024 the speed
  // stays in whole B/s, so 1023.4 shows as 1023. 3 × 1048576 shows as 3.0 MB/s. 3723 s is 1 h 2
  // min 3 s, shown as 1:02:03.
  const std::vector<Row> rows = {
      {"nothing known yet", {}, {}, text},
      {"speed only", 1945.6, {}, text + "  1.9 KB/s"},
      {"speed and time left", 1945.6, 65, text + "  1.9 KB/s  1:05 left"},
      {"bytes", 512, 7, text + "  512 B/s  0:07 left"},
      {"just below a kilobyte", 1023.4, {}, text + "  1023 B/s"},
      {"megabytes", 3 * 1048576.0, 0, text + "  3.0 MB/s  0:00 left"},
      {"over an hour", 100, 3723, text + "  100 B/s  1:02:03 left"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatProgressLine(text, row.rate, row.left), row.line);
  }
}

// Samples (ms, bytes) of one phase of 100 000 bytes, and what the meter then says.
TEST(CliProgress, SpeedAndRemainingTimeOnceStable) {
  struct Row {
    const char* name;
    std::vector<std::pair<int64_t, uint64_t>> samples;
    std::optional<double> rate;
    std::optional<int64_t> left;
  };
  // Worked values: at a steady 2000 B/s with 8000 of 100 000 bytes done, (100000 − 8000) / 2000
  // gives 46 s left. When slowing, 9500 bytes in 4 s gives 2375 B/s, but the time left stays
  // unknown. 100 000 bytes in 4 s gives 25000 B/s and 0 s left.
  const std::vector<Row> rows = {
      {"no samples", {}, {}, {}},
      {"under a second", {{500, 1000}}, {}, {}},
      {"no movement", {{2000, 0}, {4000, 0}}, {}, {}},
      {"speed after a second, time needs three", {{1000, 2000}, {2000, 4000}}, 2000, {}},
      {"steady for four seconds", {{1000, 2000}, {2000, 4000}, {3000, 6000}, {4000, 8000}}, 2000, 46},
      {"slowing down: not stable", {{1000, 4000}, {2000, 8000}, {3000, 9000}, {4000, 9500}}, 2375, {}},
      {"done", {{1000, 25000}, {2000, 50000}, {3000, 75000}, {4000, 100000}}, 25000, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new meter for each row, so no samples carry over from an earlier row.
    ProgressMeter meter;
    meter.start(0, 100000);
    for (auto [ms, done] : row.samples) meter.add(ms, done);
    EXPECT_EQ(meter.bytesPerSecond(), row.rate);
    EXPECT_EQ(meter.remainingSeconds(), row.left);
  }
}

TEST(CliProgress, WorkCountsTheBlocksTheOperationHandles) {
  // After this loop every byte is 0xFF, so every block is blank except the three set to 0x00
  // below.
  FirmwareImage image;  // zero-filled: nothing is blank
  for (uint32_t address = 0; address < FirmwareImage::kSize; ++address) image.set(address, 0xFF);
  image.set(FirmwareImage::blockAddress(0, 10), 0x00);
  image.set(FirmwareImage::blockAddress(1, 300), 0x00);  // never sent
  image.set(FirmwareImage::blockAddress(2, 400), 0x00);

  // Programming handles only the two non-blank blocks it sends, 0/10 and 2/400. At 256 bytes a
  // block that is 512 bytes, and bytesBefore counts only the handled blocks that lie before the
  // address.
  const WorkMap programming(image, false);
  EXPECT_EQ(programming.total(), 2u * 256);
  EXPECT_EQ(programming.bytesBefore(FirmwareImage::blockAddress(0, 10)), 0u);
  EXPECT_EQ(programming.bytesBefore(FirmwareImage::blockAddress(0, 11)), 256u);
  EXPECT_EQ(programming.bytesBefore(FirmwareImage::kSize), 512u);

  // Bank 0 is compared whole: its 384 blocks and the one block of bank 2.
  const WorkMap verifying(image, true);
  // Bank 0's 384 blocks plus bank 2's one block make 385. Bank 1's non-blank block is not counted,
  // so all of bank 0 comes before bank 1's start.
  EXPECT_EQ(verifying.total(), 385u * 256);
  EXPECT_EQ(verifying.bytesBefore(FirmwareImage::blockAddress(1, 0)), 384u * 256);
}

TEST(CliConsole, MessagesStartOnTheirOwnLineAfterProgress) {
  std::ostringstream out, err;
  // Terminal mode: each progress line starts with a carriage return. A shorter line is padded with
  // spaces over the longer one, here 10 spaces for "  1.9 KB/s". Before the next info line a
  // newline ends the progress line. Warnings go to the error stream. Both \r\n and a lone \r in a
  // message become \n.
  Console terminal(out, err, true);
  terminal.progress("Programming Hand Control : 10%  1.9 KB/s");
  terminal.progress("Programming Hand Control : 11%");
  terminal.warning("No response from HC");
  terminal.info("Line one\r\nLine two\rLine three");
  EXPECT_EQ(out.str(),
            "\rProgramming Hand Control : 10%  1.9 KB/s"
            "\rProgramming Hand Control : 11%          \n"
            "Line one\nLine two\nLine three\n");
  EXPECT_EQ(err.str(), "No response from HC\n");

  std::ostringstream plainOut, plainErr;
  // Without a terminal, each progress text is a plain line ending in a newline, with no carriage
  // returns.
  Console plain(plainOut, plainErr, false);
  plain.progress("Verifying Hand Control : 10%");
  plain.info("Contents are Identical");
  EXPECT_EQ(plainOut.str(), "Verifying Hand Control : 10%\nContents are Identical\n");
}

}  // namespace
