#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/programming.h"
#include "engine/verification.h"
#include "linkfixture.h"
#include "platform/progressview.h"

// Records what the engine shows, as the program page and the frame would show it.
class RecordingProgressView : public ProgressView {
 public:
  void setProgressText(const std::string& text) override {
    texts.push_back(text);
    if (onText) onText(text);
  }
  std::function<void(const std::string&)> onText;
  void setProgressFraction(double fraction) override { fractions.push_back(fraction); }
  void setCaption(const std::string& caption) override { captions.push_back(caption); }
  void restoreCancelButton() override { ++restores; }

  std::vector<std::string> texts;
  std::vector<double> fractions;
  std::vector<std::string> captions;
  int restores = 0;
};

// A program run as the hand control logged it.
struct ProgramRun {
  int page;
  int offset;
  int count;
  bool operator==(const ProgramRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ProgramRun& run) {
  return out << "page " << run.page << " offset " << std::hex << run.offset << std::dec << " count "
             << run.count;
}

// A simulated hand control on a virtual clock with the port open, a blank image to fill, and
// verbs for programming and verifying it.
struct ProgrammingRig : LinkRig {
  ProgrammingRig() {
    for (uint32_t address = 0; address < FirmwareImage::kSize; ++address) image().set(address, 0xFF);
    EXPECT_TRUE(openPort());
  }

  FirmwareImage& image() { return state.FirmwareImage; }

  // Gives blocks `from`..`to` of `bank` code-like contents (never blank).
  void fill(int bank, int from, int to) {
    for (int block = from; block <= to; ++block) {
      const uint32_t base = FirmwareImage::blockAddress(bank, block);
      for (uint32_t i = 0; i < 256; ++i) image().set(base + i, static_cast<uint8_t>(i * 7 + block + bank));
    }
  }
  void fillWith(int bank, int block, uint8_t value) {
    for (uint32_t i = 0; i < 256; ++i) image().set(FirmwareImage::blockAddress(bank, block) + i, value);
  }

  // The hand control already holds the image (for verification).
  void flashTheImage() {
    sim.loadImage(std::vector<uint8_t>(image().data(), image().data() + FirmwareImage::kSize));
  }

  bool Program() {
    state.flags.gProgramming = true;  // as the program page sets it
    return ProgramHC(state.flashJob(), view);
  }
  bool Verify(VerifyStrength strength) {
    state.flags.gCancelVerify = false;
    state.flags.gVerifying = true;
    return strength == VerifyStrength::Fast ? FastVerifyHC(state.flashJob(), view)
                                            : FullVerifyHC(state.flashJob(), view);
  }

  // Runs `action` once, right after the device has handled the command `text`.
  void after(const std::string& text, std::function<void()> action) {
    sim.onCommandDone([text, action, done = false](const CommandRecord& record) mutable {
      if (!done && record.text == text) {
        done = true;
        action();
      }
    });
  }

  // The program runs the hand control received.
  std::vector<ProgramRun> runs() const {
    std::vector<ProgramRun> found;
    for (const CommandRecord& record : sim.log()) {
      if (record.isRun()) found.push_back({record.page, record.offset, record.count});
    }
    return found;
  }

  // The logged commands that begin with `prefix`.
  std::vector<std::string> commandsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& text : loggedCommands()) {
      if (text.rfind(prefix, 0) == 0) found.push_back(text);
    }
    return found;
  }
  // The logged commands from the first `text` on.
  std::vector<std::string> commandsFrom(const std::string& text, size_t count) const {
    const std::vector<std::string> all = loggedCommands();
    auto at = std::find(all.begin(), all.end(), text);
    std::vector<std::string> found(at, all.end());
    if (found.size() > count) found.resize(count);
    return found;
  }

  // True when the hand control's flash holds the image's bytes on every block of both halves of
  // every bank that is not blank in the image.
  bool flashMatchesProgrammedBlocks() {
    for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
      for (int block = 0; block < FirmwareImage::kBlocksPerBank; ++block) {
        if ((block >= 256 && block < 384) || image().IsBlockBlank(bank, block)) continue;
        const uint32_t base = FirmwareImage::blockAddress(bank, block);
        for (uint32_t i = 0; i < 256; ++i) {
          if (sim.flashAt(base + i) != image().at(base + i)) return false;
        }
      }
    }
    return true;
  }

  RecordingProgressView view;
};

class ProgrammingFixture : public ::testing::Test, public ProgrammingRig {};
