#include "cli/cliprompter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/console.h"

namespace {

// The prompter with its console caught in two strings.
struct PrompterOnStrings {
  std::ostringstream out, err;
  Console console{out, err, false};
  CliPrompter prompter{console, "Pylorn"};
};

const std::string kRetryRun =
    "An Error occurred Programming Data at Block: 12\r\n\r\nYou may be able to recover by Retrying.\r\n\r\n"
    "Would you like to Retry Block?";

TEST(CliPrompter, AnswersByPolicyAndPrintsTheAnswer) {
  struct Row {
    const char* name;
    std::string text;
    PromptIcon icon;
    PromptButtons buttons;
    PromptAnswer answer;
    std::string out, err;
  };
  const std::vector<Row> rows = {
      {"difference: go on, so all are listed", "Found Difference at Bank: 1, Block: 7\r\n\r\nContinue?",
       PromptIcon::Exclamation, PromptButtons::YesNo, PromptAnswer::Yes, "",
       "Found Difference at Bank: 1, Block: 7\n\nContinue? Yes\n"},
      {"cancel question after Ctrl+C",
       "Cancelling Programming at this stage would leave the device in Program mode, "
       "making the firmware unusable until reprogrammed!\r\n\r\nAre you sure you want to Cancel Programming?",
       PromptIcon::Critical, PromptButtons::YesNo, PromptAnswer::Yes, "",
       "Cancelling Programming at this stage would leave the device in Program mode, "
       "making the firmware unusable until reprogrammed!\n\nAre you sure you want to Cancel Programming? "
       "Yes\n"},
      {"unknown release without --force", "Warning: Firmware file is not supported with this version.",
       PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::No, "",
       "Warning: Firmware file is not supported with this version. No\n"},
      {"a question nobody foresaw is declined", "Replace the program now?", PromptIcon::Question,
       PromptButtons::YesNoCancel, PromptAnswer::Cancel, "", "Replace the program now? Cancel\n"},
      {"an error", "No response from HC", PromptIcon::Exclamation, PromptButtons::OK, PromptAnswer::OK, "",
       "No response from HC\n"},
      {"a notice", "Contents are Identical", PromptIcon::Information, PromptButtons::OK, PromptAnswer::OK,
       "Contents are Identical\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrompterOnStrings p;
    EXPECT_EQ(p.prompter.ask(row.text, row.icon, row.buttons), row.answer);
    EXPECT_EQ(p.out.str(), row.out);
    EXPECT_EQ(p.err.str(), row.err);
  }
}

TEST(CliPrompter, RetriesEachFailureUpToTheLimitThenGivesUp) {
  PrompterOnStrings p;
  p.prompter.setRetries(2);
  auto askRun = [&](const std::string& text) {
    return p.prompter.ask(text, PromptIcon::Critical, PromptButtons::YesNo);
  };
  EXPECT_EQ(askRun(kRetryRun), PromptAnswer::Yes);
  EXPECT_EQ(askRun(kRetryRun), PromptAnswer::Yes);
  EXPECT_EQ(askRun(kRetryRun), PromptAnswer::No);
  // Another run has retries of its own.
  const std::string otherRun =
      "An Error occurred Programming Data at Block: 384" + kRetryRun.substr(kRetryRun.find('\r'));
  EXPECT_EQ(askRun(otherRun), PromptAnswer::Yes);

  const std::string read = "Error Verifying Data at Bank: 0, Block: 3";
  EXPECT_EQ(p.prompter.ask(read, PromptIcon::Exclamation, PromptButtons::RetryCancel), PromptAnswer::Retry);
  EXPECT_EQ(p.prompter.ask(read, PromptIcon::Exclamation, PromptButtons::RetryCancel), PromptAnswer::Retry);
  EXPECT_EQ(p.prompter.ask(read, PromptIcon::Exclamation, PromptButtons::RetryCancel), PromptAnswer::Cancel);
  EXPECT_EQ(p.err.str().substr(p.err.str().rfind("Error Verifying")), read + " Cancel\n");
}

TEST(CliPrompter, NoRetriesGivesUpAtOnce) {
  PrompterOnStrings p;
  p.prompter.setRetries(0);
  EXPECT_EQ(p.prompter.ask(kRetryRun, PromptIcon::Critical, PromptButtons::YesNo), PromptAnswer::No);
}

TEST(CliPrompter, ForceAcceptsAnUnknownReleaseOnly) {
  PrompterOnStrings p;
  p.prompter.setForce(true);
  EXPECT_EQ(p.prompter.ask("Warning: Firmware file is not supported with this version of the program.",
                           PromptIcon::Question, PromptButtons::YesNo),
            PromptAnswer::Yes);
  EXPECT_EQ(p.prompter.ask("Replace the program now?", PromptIcon::Question, PromptButtons::YesNo),
            PromptAnswer::No);
}

TEST(CliPrompter, CountsErrorsShown) {
  PrompterOnStrings p;
  p.prompter.ask("Contents are Identical", PromptIcon::Information);
  p.prompter.ask("Warning: Firmware file is not supported", PromptIcon::Question, PromptButtons::YesNo);
  EXPECT_EQ(p.prompter.errorsShown(), 0);
  p.prompter.ask("Unable to connect to the download site.", PromptIcon::Exclamation);
  EXPECT_EQ(p.prompter.errorsShown(), 1);
}

}  // namespace
