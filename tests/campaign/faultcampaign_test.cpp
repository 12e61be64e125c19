// The fault campaign: hundreds of operations (program, fast verify, full verify, status) against
// the simulated hand control, unpaced on a virtual clock, each with faults and user answers drawn
// from a fixed seed. After each one, what the program announced is compared with the simulator's
// flash: "Programming Complete" or "Contents are Identical" only when the flash holds the image,
// success whenever nothing went wrong, and no wait beyond the documented time-outs.
//
// PYLORN_CAMPAIGN_SEED and PYLORN_CAMPAIGN_COUNT replay or lengthen a campaign; both are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/operationcontrol.h"
#include "engine/programstate.h"
#include "platform/progressview.h"
#include "platform/prompter.h"
#include "support/virtualhost.h"
#include "text/hexpad.h"
#include "tools/hcsim/simulatedhandcontrol.h"

namespace {

constexpr uint32_t kDefaultSeed = 20261212;
constexpr int kDefaultCount = 400;
// A question is answered with consent at most this often in one operation, so "Retry" cannot
// go on for ever against a device that never answers.
constexpr int kMostConsents = 3;

unsigned long fromEnvironment(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// Answers every question at random among its buttons, and records what was said.
class RandomPrompter : public Prompter {
 public:
  explicit RandomPrompter(std::mt19937& random) : Prompter("Pylorn"), m_random(random) {}
  std::vector<std::string> texts;
  bool answeredNo = false;  // the user declined something (a retry, a difference, a cancel)

 protected:
  PromptAnswer show(const Prompt& prompt) override {
    texts.push_back(prompt.text);
    std::vector<PromptAnswer> choices;
    switch (prompt.buttons) {
      case PromptButtons::OK:
        return PromptAnswer::OK;
      case PromptButtons::YesNo:
        choices = {PromptAnswer::Yes, PromptAnswer::No};
        break;
      case PromptButtons::YesNoCancel:
        choices = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel};
        break;
      case PromptButtons::RetryCancel:
        choices = {PromptAnswer::Retry, PromptAnswer::Cancel};
        break;
    }
    PromptAnswer answer = choices[m_random() % choices.size()];
    if ((answer == PromptAnswer::Yes || answer == PromptAnswer::Retry) && ++m_consents > kMostConsents)
      answer = choices.back();
    if (answer != PromptAnswer::Yes && answer != PromptAnswer::Retry) answeredNo = true;
    return answer;
  }

 private:
  std::mt19937& m_random;
  int m_consents = 0;
};

class NoProgress : public ProgressView {
 public:
  void setProgressText(const std::string&) override {}
  void setProgressFraction(double) override {}
  void setCaption(const std::string&) override {}
};

enum class Kind { Program, FastVerify, FullVerify, Status };
const char* const kKindNames[] = {"program", "fast verify", "full verify", "status"};

enum class Fault {
  None,
  DroppedReplies,
  CorruptedBlock,
  FlippedByte,
  UnacknowledgedRuns,
  ShortStatus,
  LongStatus,
  StrayBytes,
  HangUp,
  CancelClick,
  HeldXoff
};
const char* const kFaultNames[] = {"none",
                                   "dropped replies",
                                   "corrupted block",
                                   "byte stored wrong",
                                   "unacknowledged runs",
                                   "short status",
                                   "long status",
                                   "stray bytes",
                                   "hang-up",
                                   "cancel clicked",
                                   "XOFF held too long"};

// One operation of the campaign, with everything it needs.
struct Trial {
  explicit Trial(std::mt19937& random) : random(random), prompter(random) {
    state.settings.gComPort = "COM1";
    state.versions.gVersions = {{"A", "GT", "55AA", 1, 0}};
    sim.setEraseMs(20);
  }

  // A sparse image: the signature block and a few runs of blocks in random banks.
  void makeImage() {
    for (uint32_t at = 0; at < FirmwareImage::kSize; ++at) state.FirmwareImage.set(at, 0xFF);
    for (int run = 0, runs = 1 + static_cast<int>(random() % 4); run < runs; ++run) {
      const int bank = static_cast<int>(random() % 8);
      const int first = static_cast<int>(random() % 2 ? random() % 250 : 384 + random() % 120);
      const int count = 1 + static_cast<int>(random() % 6);
      for (int block = first; block < first + count; ++block) {
        for (uint32_t i = 0; i < 256; ++i)
          state.FirmwareImage.set(FirmwareImage::blockAddress(bank, block) + i,
                                  static_cast<uint8_t>(random()));
      }
    }
    state.FirmwareImage.set(0xFFE0, 0x55);
    state.FirmwareImage.set(0xFFE1, 0xAA);
  }

  // The blocks whose contents matter: those programming writes (all of bank 0 is compared).
  std::vector<uint32_t> usedBlocks() const {
    std::vector<uint32_t> blocks;
    for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
      for (int block = 0; block < FirmwareImage::kBlocksPerBank; ++block) {
        if (block >= 256 && block < 384) continue;
        if (bank == 0 || !state.FirmwareImage.IsBlockBlank(bank, block))
          blocks.push_back(FirmwareImage::blockAddress(bank, block));
      }
    }
    return blocks;
  }

  bool flashHoldsTheImage() const {
    for (uint32_t base : usedBlocks()) {
      for (uint32_t i = 0; i < 256; ++i) {
        if (sim.flashAt(base + i) != state.FirmwareImage.at(base + i)) return false;
      }
    }
    return true;
  }

  uint32_t randomUsedBlock() {
    const std::vector<uint32_t> blocks = usedBlocks();
    std::vector<uint32_t> data;
    for (uint32_t base : blocks)
      if (!state.FirmwareImage.IsBlockBlank(static_cast<int>(base / FirmwareImage::kBankSize),
                                            static_cast<int>(base % FirmwareImage::kBankSize / 256)))
        data.push_back(base);
    const std::vector<uint32_t>& from = data.empty() ? blocks : data;
    return from[random() % from.size()];
  }

  void inject(Fault fault) {
    switch (fault) {
      case Fault::None:
        break;
      case Fault::DroppedReplies:
        sim.dropReplyEvery(2 + static_cast<int>(random() % 40));
        break;
      case Fault::CorruptedBlock:
        sim.corruptBlock(randomUsedBlock());
        break;
      case Fault::FlippedByte:
        sim.flipOnWrite(randomUsedBlock() + random() % 256);
        break;
      case Fault::UnacknowledgedRuns:
        sim.leaveRunsUnacknowledged(1 + static_cast<int>(random() % 3));
        break;
      case Fault::ShortStatus:
        sim.statusLength(94);
        break;
      case Fault::LongStatus:
        sim.statusLength(96);
        break;
      case Fault::StrayBytes:
        sim.strayBytesBeforeReplies("\x11");
        break;
      case Fault::HangUp:
        sim.hangUpAfterCommands(static_cast<int>(random() % 60));
        break;
      case Fault::HeldXoff:
        // A device that programs slowly, so it sends XOFF, and then keeps it past a reply's time-out.
        sim.setBlockProgramUs(2'000);
        sim.holdXoff(5'000 + static_cast<int>(random() % 3'000));
        break;
      case Fault::CancelClick:
        // What the frame's Cancel button does, at a random moment.
        host.at(static_cast<int64_t>(random() % 3000), [this] {
          if (state.flags.gProgramming)
            state.flags.gCancelProgram = true;
          else if (state.flags.gVerifying)
            state.flags.gCancelVerify = true;
        });
        break;
    }
  }

  std::mt19937& random;
  VirtualHost host;
  SimulatedHandControl sim{host};
  RandomPrompter prompter;
  HandControlLink link{sim, host};
  ProgramState state{link, prompter};
  NoProgress view;
};

struct Tally {
  std::map<std::string, int> operations, faults, outcomes;
  int lies = 0;
  int tooSlow = 0;
};

std::string outcomeOf(const OperationResult& result) {
  if (result.clean()) return "announced success";
  if (result.linkLost) return "connection lost";
  if (!result.differingBlocks().empty()) return "differences reported";
  if (result.stoppedByUser()) return "stopped";
  return "failed";
}

TEST(FaultCampaign, WhatIsAnnouncedIsWhatHappenedOnTheLine) {
  const uint32_t seed = static_cast<uint32_t>(fromEnvironment("PYLORN_CAMPAIGN_SEED", kDefaultSeed));
  const int count = static_cast<int>(fromEnvironment("PYLORN_CAMPAIGN_COUNT", kDefaultCount));
  std::mt19937 random(seed);
  Tally tally;
  for (int n = 0; n < count; ++n) {
    Trial trial(random);
    trial.makeImage();
    const Kind kind = static_cast<Kind>(random() % 4);
    if (kind != Kind::Program)
      trial.sim.loadImage(std::vector<uint8_t>(trial.state.FirmwareImage.data(),
                                               trial.state.FirmwareImage.data() + FirmwareImage::kSize));
    const Fault fault = random() % 3 == 0 ? Fault::None : static_cast<Fault>(1 + random() % 10);
    ASSERT_TRUE(trial.link.openPort("COM1"));
    trial.inject(fault);
    const std::string where = "operation " + std::to_string(n) + " (" + kKindNames[int(kind)] + ", " +
                              kFaultNames[int(fault)] + "), seed " + std::to_string(seed);
    tally.operations[kKindNames[int(kind)]]++;
    tally.faults[kFaultNames[int(fault)]]++;

    const int64_t start = trial.host.tickCount();
    OperationControl control(trial.state);
    std::string outcome;
    bool lie = false;
    if (kind == Kind::Status) {
      const bool answered = control.refreshStatus();
      outcome = answered ? "status read" : "no status";
      // A status that names a release must be the hand control's own.
      lie = answered && trial.state.hc.gHCCsum != HexPad(trial.sim.csum(), 4);
      lie = lie || (fault == Fault::None && !answered);
    } else {
      OperationResult result;
      if (control.handControlAnswers()) {
        result = kind == Kind::Program
                     ? control.program(trial.view)
                     : control.verify(trial.view,
                                      kind == Kind::FastVerify ? VerifyStrength::Fast : VerifyStrength::Full);
        outcome = outcomeOf(result);
        control.announce(result);
      } else {
        outcome = "no answer to the ping";
      }
      const bool announced = !trial.prompter.texts.empty() &&
                             (trial.prompter.texts.back() == OperationControl::kProgrammingComplete ||
                              trial.prompter.texts.back() == OperationControl::kContentsIdentical);
      const bool readsDiffer = fault == Fault::CorruptedBlock;
      // Success is announced only when the flash holds the image (and the device reads it so).
      lie = announced && (!trial.flashHoldsTheImage() || readsDiffer);
      // And nothing that went right is called a failure.
      lie = lie || (fault == Fault::None && !announced);
      lie = lie || announced != result.clean();
    }
    const int64_t took = trial.host.tickCount() - start;
    // Every exchange waits at most 20 s (the erase) and is tried at most 3 times, and a run is
    // retried at most kMostConsents times: a generous bound that a hang would pass.
    const int64_t bound = 20'000 + static_cast<int64_t>(trial.sim.log().size() + 4) * 3 * 5'100;
    if (took > bound) {
      ++tally.tooSlow;
      ADD_FAILURE() << where << ": took " << took << " ms of virtual time, more than " << bound;
    }
    if (lie) {
      ++tally.lies;
      std::string said;
      for (const std::string& text : trial.prompter.texts) said += "\n  " + text;
      ADD_FAILURE() << where << ": announced something that did not happen; outcome " << outcome
                    << ", flash holds the image: " << trial.flashHoldsTheImage() << said;
    }
    tally.outcomes[outcome]++;
  }

  std::printf("\nFault campaign: %d operations, seed %u (PYLORN_CAMPAIGN_SEED / PYLORN_CAMPAIGN_COUNT)\n",
              count, seed);
  for (const auto& [title, counts] :
       {std::pair{"operations", &tally.operations}, std::pair{"faults", &tally.faults},
        std::pair{"outcomes", &tally.outcomes}}) {
    std::printf("  %s\n", title);
    for (const auto& [name, number] : *counts) std::printf("    %-24s %5d\n", name.c_str(), number);
  }
  std::printf("  lies %d, waits beyond the time-outs %d\n", tally.lies, tally.tooSlow);
  EXPECT_EQ(tally.lies, 0);
}

}  // namespace
