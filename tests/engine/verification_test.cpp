// Verification, fast and full: which blocks are compared, differences, failed reads and Retry,
// the Cancel button, and the block sum.
#include <gtest/gtest.h>

#include "programmingfixture.h"

namespace {

// An image with data in both halves of bank 0 and in the high half of bank 1, already in the
// hand control's flash.
class Verification : public ProgrammingFixture {
 protected:
  Verification() {
    fill(0, 0, 5);
    fill(0, 255, 255);
    fill(1, 384, 390);
    // Block 300 of bank 1 lies in the part of a bank that is skipped.
    fill(1, 300, 300);  // never compared: the device's copy of it stays blank
    flashTheImage();
    // The device's copy of block 300 is blanked after flashing, so it would differ if it were
    // compared; a clean verify shows it is skipped.
    for (uint32_t i = 0; i < 256; ++i) sim.setFlashAt(FirmwareImage::blockAddress(1, 300) + i, 0xFF);
  }

  static const char* name(VerifyStrength strength) {
    return strength == VerifyStrength::Fast ? "fast" : "full";
  }
  // A fast verification asks for block sums with @@8, while a full one reads whole blocks with
  // @@6.
  static std::string readPrefix(VerifyStrength strength) {
    return strength == VerifyStrength::Fast ? "@@8" : "@@6";
  }
};

constexpr VerifyStrength kStrengths[] = {VerifyStrength::Fast, VerifyStrength::Full};

TEST_F(Verification, ComparesAllOfBank0AndTheDataBlocksOfTheOtherBanks) {
  for (VerifyStrength strength : kStrengths) {
    SCOPED_TRACE(name(strength));
    // Both strengths run on one fixture and one command log, so only commands after this point are
    // counted.
    const size_t before = loggedCommands().size();
    EXPECT_TRUE(Verify(strength));
    EXPECT_TRUE(prompter.prompts().empty());
    const std::vector<std::string> all = loggedCommands();
    std::vector<std::string> selects;
    int reads = 0;
    for (size_t i = before; i < all.size(); ++i) {
      if (all[i].rfind("@@1", 0) == 0) selects.push_back(all[i]);
      if (all[i].rfind(readPrefix(strength), 0) == 0) ++reads;
    }
    // All 384 covered blocks of bank 0 are compared even where blank, plus bank 1's data blocks
    // 384 to 390, which is 7 more. Block 300 is not compared.
    EXPECT_EQ(reads, 384 + 7);
    // Bank 0 needs both halves and bank 1 only its high half. Bank 1's low half holds only block
    // 300, which is skipped, so it gets no select.
    EXPECT_EQ(selects, (std::vector<std::string>{"@@101XXXXXX", "@@100XXXXXX", "@@102XXXXXX"}))
        << "one select for each half with a compared block";
    EXPECT_EQ(state.lastVerification.blocksCompared, 384 + 7);
    EXPECT_EQ(view.texts.back(), "Verifying Hand Control : 100%");
    EXPECT_EQ(view.captions.back(), "HC 100%");
  }
}

TEST_F(Verification, DifferenceAnsweredNoStops) {
  sim.corruptBlock(FirmwareImage::blockAddress(1, 386));
  for (VerifyStrength strength : kStrengths) {
    SCOPED_TRACE(name(strength));
    prompter.clear();
    // No answers the difference question. The verification stops there, with a second prompt
    // saying it was cancelled.
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(Verify(strength));
    ASSERT_EQ(prompter.prompts().size(), 2u);
    EXPECT_EQ(prompter.prompts()[0].text, "Found Difference at Bank: 1, Block: 386\r\n\r\nContinue?");
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompter.prompts()[0].arguments, (std::vector<std::string>{"1", "386"}));
    EXPECT_EQ(prompter.kinds(),
              (std::vector<PromptKind>{PromptKind::BlockDiffers, PromptKind::VerifyStopped}));
    EXPECT_EQ(prompter.prompts()[1].text, "Verify Cancelled by User");
    EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts()[1].buttons, PromptButtons::OK);
    // The last command sent is the one for the differing block 386, so nothing follows it.
    EXPECT_EQ(loggedCommands().back(), readPrefix(strength) + "820001XX")
        << "nothing read after the difference";
    // After the No, only the full verification leaves gCancelVerify set; the fast one leaves it
    // clear.
    EXPECT_EQ(state.flags.gCancelVerify, strength == VerifyStrength::Full);
    EXPECT_FALSE(state.lastVerification.completed());
  }
}

TEST_F(Verification, YesToEveryDifferenceFinishesTrue) {
  sim.corruptBlock(FirmwareImage::blockAddress(0, 3));
  sim.corruptBlock(FirmwareImage::blockAddress(1, 390));
  for (VerifyStrength strength : kStrengths) {
    SCOPED_TRACE(name(strength));
    prompter.clear();
    // Every difference is answered Yes, so the run finishes true. The differing blocks are still
    // recorded, in the order found.
    EXPECT_TRUE(Verify(strength)) << "Yes is the default answer";
    EXPECT_EQ(prompter.texts(),
              (std::vector<std::string>{"Found Difference at Bank: 0, Block: 3\r\n\r\nContinue?",
                                        "Found Difference at Bank: 1, Block: 390\r\n\r\nContinue?"}));
    EXPECT_EQ(
        state.lastVerification.differingBlocks,
        (std::vector<uint32_t>{FirmwareImage::blockAddress(0, 3), FirmwareImage::blockAddress(1, 390)}));
    EXPECT_TRUE(state.lastVerification.completed());
    EXPECT_EQ(view.texts.back(), "Verifying Hand Control : 100%");
  }
}

TEST_F(Verification, FailedReadAsksRetryAndRepeatsTheSameRead) {
  struct Row {
    const char* name;
    std::string silentAfter;  // the hand control falls silent after this command
    PromptAnswer answer;
    const char* question;
    std::vector<std::string> next;  // what goes out from the failing read on
    bool result;
  };
  const std::vector<Row> rows = {
      {"first block of a half: the page is selected again",
       "@@8FF0001XX",
       PromptAnswer::Retry,
       "Error Verifying Data at Bank: 0, Block: 384",
       {"@@100XXXXXX", "@@100XXXXXX", "@@100XXXXXX", "@@100XXXXXX", "@@8800001XX", "@@8810001XX"},
       true},
      {"a later block: no select",
       "@@8030001XX",
       PromptAnswer::Retry,
       "Error Verifying Data at Bank: 0, Block: 4",
       {"@@8040001XX", "@@8040001XX", "@@8040001XX", "@@8040001XX", "@@8050001XX"},
       true},
      {"Cancel stops",
       "@@8030001XX",
       PromptAnswer::Cancel,
       "Error Verifying Data at Bank: 0, Block: 4",
       {"@@8040001XX", "@@8040001XX", "@@8040001XX"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProgrammingRig t;
    t.fill(0, 0, 5);
    t.flashTheImage();
    // The simulator falls silent after the row's command, so the command after it fails.
    t.after(row.silentAfter, [&t] { t.sim.silence(); });
    // Showing the question brings the simulator back, so a Retry is answered.
    t.prompter.onShow([&t](const Prompt&) { t.sim.silence(false); });
    t.prompter.answer(row.answer);
    EXPECT_EQ(FastVerifyHC(t.state.flashJob(), t.view), row.result);
    ASSERT_FALSE(t.prompter.prompts().empty());
    EXPECT_EQ(t.prompter.prompts()[0].text, row.question);
    EXPECT_EQ(t.prompter.prompts()[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(t.prompter.prompts()[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(t.prompter.prompts()[0].kind, PromptKind::VerifyReadFailed);
    const std::string question = row.question;
    EXPECT_EQ(t.prompter.prompts()[0].arguments,
              (std::vector<std::string>{"0", question.substr(question.rfind(' ') + 1)}));
    std::vector<std::string> all = t.loggedCommands();
    // The commands that followed the one that silenced the simulator, matched against the row's
    // expected sequence.
    const auto failing = std::find(all.begin(), all.end(), row.silentAfter) + 1;
    // std::min keeps the window inside the log when fewer commands followed than the row lists.
    std::vector<std::string> next(failing, std::min(all.end(), failing + static_cast<long>(row.next.size())));
    EXPECT_EQ(next, row.next);
    if (!row.result) {
      EXPECT_EQ(t.prompter.texts(), (std::vector<std::string>{row.question, "Verify Cancelled by User"}));
    }
  }
}

TEST_F(Verification, CancelButtonStopsBeforeTheNextBlock) {
  for (VerifyStrength strength : kStrengths) {
    SCOPED_TRACE(name(strength));
    prompter.clear();
    // The Cancel button is pressed during the read of block 2. Its message differs in case from
    // the one that follows a No.
    after(readPrefix(strength) + "020001XX", [this] { state.flags.gCancelVerify = true; });
    EXPECT_FALSE(Verify(strength));
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Verify cancelled by user"});
    // The check between blocks stops the run, so block 2's read is the last command sent.
    EXPECT_EQ(loggedCommands().back(), readPrefix(strength) + "020001XX");
  }
}

TEST_F(Verification, ALostLineStopsAtOnceAndSaysSo) {
  for (VerifyStrength strength : kStrengths) {
    SCOPED_TRACE(name(strength));
    // The line hung up for the previous strength is restored first.
    ASSERT_TRUE(healthyLine());
    after(readPrefix(strength) + "020001XX", [this] { sim.hangUpAfterCommands(0); });
    const int64_t took = timed([&] { EXPECT_FALSE(Verify(strength)); });

    // A lost line ends the run at once with the one link-lost message. No Retry question is asked,
    // and gCancelVerify stays clear.
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{HandControlLink::kLinkLostMessage})
        << "neither a retry question nor a cancel the user never asked for";
    EXPECT_EQ(state.lastVerification.end, VerifyEnd::LinkLost);
    EXPECT_FALSE(state.flags.gCancelVerify);
    // The run takes under 2000 on the timer, so the dead line is detected without waiting through
    // the reply time-outs.
    EXPECT_LT(took, 2000) << "no time-out is waited out on a dead line";
  }
}

TEST_F(Verification, BlockOfOnesSumsToZero) {
  // Block 7 of bank 2 is filled with 0x01.
  fillWith(2, 7, 0x01);
  flashTheImage();
  EXPECT_TRUE(Verify(VerifyStrength::Fast));
  // Its 256 bytes of 1 add up to 256, and a block sum is taken modulo 256, so both the image's sum
  // and the device's are 00.
  EXPECT_TRUE(prompter.prompts().empty()) << "the hand control reports 00, the image's 256 x 1 is 00 too";
  // The select for bank 2's low half is followed directly by the sum of block 7, the only data
  // block in that half.
  EXPECT_EQ(commandsFrom("@@105XXXXXX", 2), (std::vector<std::string>{"@@105XXXXXX", "@@8070001XX"}));
}

}  // namespace
