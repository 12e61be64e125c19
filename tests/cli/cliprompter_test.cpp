/*
 * Checks that CliPrompter answers each prompt by itself, from a fixed policy keyed on the
 * message's PromptKind, and prints the question followed by its answer. Each test builds a
 * PrompterOnStrings so that the console's two streams land in strings that can be compared whole.
 * Questions and errors go to the error stream with the chosen answer after a space. Notices go to
 * standard output without an answer, and CRLF pairs are printed as plain newlines. setRetries and
 * setForce change later answers, and the retry limit is counted separately for each failing
 * message and its arguments.
 */
#include "cli/cliprompter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/console.h"

namespace {

// The prompter with its console caught in two strings.
struct PrompterOnStrings {
  // These are declared before console, which binds to them. Members are built in declaration
  // order, so moving these below it would hand the console streams that are not yet built.
  std::ostringstream out, err;
  Console console{out, err, false};
  // This is built after console for the same reason, since it is given the console.
  CliPrompter prompter{console, "Pylorn"};
};

// The retry question, with the CRLF line breaks of its dialog text. The retries test cuts off
// everything before the first '\r' to build the same question for another block.
const std::string kRetryRun =
    "An Error occurred Programming Data at Block: 12\r\n\r\nYou may be able to recover by Retrying.\r\n\r\n"
    "Would you like to Retry Block?";

// Each row is one prompt on a fresh prompter, checked for its answer and for the exact text on
// both streams. Only the Information notice is printed to out, and it alone carries no answer.
TEST(CliPrompter, AnswersByPolicyAndPrintsTheAnswer) {
  struct Row {
    const char* name;
    PromptKind kind;
    std::string text;
    PromptIcon icon;
    PromptButtons buttons;
    PromptAnswer answer;
    std::string out, err;
  };
  // In brief, differences and the cancel question get Yes, and an unsupported release without
  // force gets No. An unforeseen YesNoCancel question gets Cancel, and an OK-only prompt gets OK.
  const std::vector<Row> rows = {
      {"difference: go on, so all are listed", PromptKind::BlockDiffers,
       "Found Difference at Bank: 1, Block: 7\r\n\r\nContinue?", PromptIcon::Exclamation,
       PromptButtons::YesNo, PromptAnswer::Yes, "",
       "Found Difference at Bank: 1, Block: 7\n\nContinue? Yes\n"},
      {"cancel question after Ctrl+C", PromptKind::CancelProgramming,
       "Cancelling Programming at this stage would leave the device in Program mode, "
       "making the firmware unusable until reprogrammed!\r\n\r\nAre you sure you want to Cancel Programming?",
       PromptIcon::Critical, PromptButtons::YesNo, PromptAnswer::Yes, "",
       "Cancelling Programming at this stage would leave the device in Program mode, "
       "making the firmware unusable until reprogrammed!\n\nAre you sure you want to Cancel Programming? "
       "Yes\n"},
      {"unknown release without --force", PromptKind::UnsupportedFirmware,
       "Warning: Firmware file is not supported with this version.", PromptIcon::Question,
       PromptButtons::YesNo, PromptAnswer::No, "",
       "Warning: Firmware file is not supported with this version. No\n"},
      {"a question nobody foresaw is declined", PromptKind::ProgramUpdateOffer, "Replace the program now?",
       PromptIcon::Question, PromptButtons::YesNoCancel, PromptAnswer::Cancel, "",
       "Replace the program now? Cancel\n"},
      {"an error", PromptKind::NoResponse, "No response from HC", PromptIcon::Exclamation, PromptButtons::OK,
       PromptAnswer::OK, "", "No response from HC\n"},
      {"a notice", PromptKind::ContentsIdentical, "Contents are Identical", PromptIcon::Information,
       PromptButtons::OK, PromptAnswer::OK, "Contents are Identical\n", ""},
  };
  // A new PrompterOnStrings per row, so no retry count or stream text is left over from the
  // previous row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrompterOnStrings p;
    EXPECT_EQ(p.prompter.ask({row.kind, row.text}, row.icon, row.buttons), row.answer);
    EXPECT_EQ(p.out.str(), row.out);
    EXPECT_EQ(p.err.str(), row.err);
  }
}

// With setRetries(2), the same failure is retried twice: the first and second asks answer Yes, and
// the third answers No.
TEST(CliPrompter, RetriesEachFailureUpToTheLimitThenGivesUp) {
  PrompterOnStrings p;
  p.prompter.setRetries(2);
  auto askRun = [&](const std::string& text, const std::string& block) {
    return p.prompter.ask({PromptKind::RetryRun, text, {block}}, PromptIcon::Critical, PromptButtons::YesNo);
  };
  EXPECT_EQ(askRun(kRetryRun, "12"), PromptAnswer::Yes);
  EXPECT_EQ(askRun(kRetryRun, "12"), PromptAnswer::Yes);
  EXPECT_EQ(askRun(kRetryRun, "12"), PromptAnswer::No);
  // Another run has retries of its own.
  const std::string otherRun =
      "An Error occurred Programming Data at Block: 384" + kRetryRun.substr(kRetryRun.find('\r'));
  // Block 12 has used its two retries, yet block 384 is answered Yes, because each failing run
  // keeps a count of its own.
  EXPECT_EQ(askRun(otherRun, "384"), PromptAnswer::Yes);

  const std::string read = "Error Verifying Data at Bank: 0, Block: 3";
  const PromptMessage readFailed{PromptKind::VerifyReadFailed, read, {"0", "3"}};
  // A failed read with RetryCancel buttons follows the same limit, answering Retry, Retry, then
  // Cancel.
  EXPECT_EQ(p.prompter.ask(readFailed, PromptIcon::Exclamation, PromptButtons::RetryCancel),
            PromptAnswer::Retry);
  EXPECT_EQ(p.prompter.ask(readFailed, PromptIcon::Exclamation, PromptButtons::RetryCancel),
            PromptAnswer::Retry);
  EXPECT_EQ(p.prompter.ask(readFailed, PromptIcon::Exclamation, PromptButtons::RetryCancel),
            PromptAnswer::Cancel);
  // rfind finds the last printed question, so this checks the third ask's line: the text followed
  // by " Cancel".
  EXPECT_EQ(p.err.str().substr(p.err.str().rfind("Error Verifying")), read + " Cancel\n");
}

TEST(CliPrompter, NoRetriesGivesUpAtOnce) {
  PrompterOnStrings p;
  // Zero retries means the first failure is already given up, so the answer is No.
  p.prompter.setRetries(0);
  EXPECT_EQ(
      p.prompter.ask({PromptKind::RetryRun, kRetryRun, {"12"}}, PromptIcon::Critical, PromptButtons::YesNo),
      PromptAnswer::No);
}

TEST(CliPrompter, ForceAcceptsAnUnknownReleaseOnly) {
  PrompterOnStrings p;
  // Force turns only the unsupported-release answer to Yes; the update offer below is still
  // declined.
  p.prompter.setForce(true);
  EXPECT_EQ(p.prompter.ask({PromptKind::UnsupportedFirmware,
                            "Warning: Firmware file is not supported with this version of the program."},
                           PromptIcon::Question, PromptButtons::YesNo),
            PromptAnswer::Yes);
  EXPECT_EQ(p.prompter.ask({PromptKind::ProgramUpdateOffer, "Replace the program now?"}, PromptIcon::Question,
                           PromptButtons::YesNo),
            PromptAnswer::No);
}

TEST(CliPrompter, CountsErrorsShown) {
  PrompterOnStrings p;
  // ask is called without buttons here and below, so that parameter has a default.
  p.prompter.ask({PromptKind::ContentsIdentical, "Contents are Identical"}, PromptIcon::Information);
  p.prompter.ask({PromptKind::UnsupportedFirmware, "Warning: Firmware file is not supported"},
                 PromptIcon::Question, PromptButtons::YesNo);
  // Neither the Information notice nor the Question raised the count.
  EXPECT_EQ(p.prompter.errorsShown(), 0);
  p.prompter.ask({PromptKind::DownloadSiteProblem, "Unable to connect to the download site."},
                 PromptIcon::Exclamation);
  // Only the third prompt, a DownloadSiteProblem with an Exclamation icon, raised the count.
  EXPECT_EQ(p.prompter.errorsShown(), 1);
}

// The answer follows the question's kind, whatever its words say: a reworded or translated text
// changes nothing, and a text that reads like another question does not borrow its answer.
TEST(CliPrompter, DecidesByKindNotByWords) {
  struct Row {
    const char* name;
    PromptMessage message;
    PromptButtons buttons;
    PromptAnswer answer;
  };
  // Each row pairs a kind with words that belong to another kind or to none. The expected answer
  // is the one that kind gets in the policy table above.
  const std::vector<Row> rows = {
      {"a difference in other words",
       {PromptKind::BlockDiffers, "Block 7 of bank 1 is not the same. Go on?"},
       PromptButtons::YesNo,
       PromptAnswer::Yes},
      {"a cancel question in other words",
       {PromptKind::CancelProgramming, "Stop now?"},
       PromptButtons::YesNo,
       PromptAnswer::Yes},
      {"a failed run in other words",
       {PromptKind::RetryRun, "Run at block 0 failed. Again?", {"0"}},
       PromptButtons::YesNo,
       PromptAnswer::Yes},
      {"an offer worded like a difference",
       {PromptKind::ProgramUpdateOffer, "Found Difference at Bank: 0"},
       PromptButtons::YesNo,
       PromptAnswer::No},
      {"a removal worded like a failed read",
       {PromptKind::RemoveFirmware, "Error Verifying Data at Bank: 0"},
       PromptButtons::YesNo,
       PromptAnswer::No},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrompterOnStrings p;
    // Every row uses the Question icon, so the kind sets the answer.
    EXPECT_EQ(p.prompter.ask(row.message, PromptIcon::Question, row.buttons), row.answer);
  }
}

}  // namespace
