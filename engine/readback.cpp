/*
 * ReadBackHC reads the hand control's firmware into a 0xFF-filled image, bank by bank over the
 * programmed halves. It goes through ReadPass, which updates the progress display after each block
 * and checks the cancel flag before each block. readBlock repeats a failed read for as long as the
 * user answers Retry. stop records how the pass ended and shows the message. backupFileName picks
 * a free name, and saveBackup writes the image and then a description beside it.
 */
#include "engine/readback.h"

#include <algorithm>

#include "engine/blockmessage.h"
#include "engine/firmwareimage.h"
#include "engine/history.h"
#include "engine/link.h"
#include "engine/progress.h"
#include "platform/files.h"
#include "platform/localtime.h"
#include "platform/prompter.h"
#include "settings/versiontable.h"
#include "text/hexpad.h"

namespace {

constexpr char kReadCaption[] = "Reading Hand Control : ";

// One pass over the blocks, with what it needs at hand.
class ReadPass {
 public:
  ReadPass(FlashJob job, ProgressView& view, std::vector<uint8_t>& image)
      : m_job(job), m_link(job.link), m_view(view), m_image(image) {}

  VerifyEnd run() {
    // The report is cleared, so blocksCompared counts only the blocks of this pass.
    m_job.report = {};
    // The total is the image size, so the value shown is an image address: after each block, that
    // block's start address.
    m_job.progress.gProgressTotal = FirmwareImage::kSize;
    // Blocks that are never read stay blank.
    m_image.assign(FirmwareImage::kSize, 0xFF);
    ShowProgress(kReadCaption, 0, m_job.progress, m_view, m_link.host());
    for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
      for (const BlockHalf& half : kProgrammedHalves) {
        for (int block = half.first; block <= half.last; ++block) {
          if (m_job.flags.gCancelVerify) return stop(VerifyEnd::CancelledByButton);
          // Only the first block of each half sends a page select.
          if (VerifyEnd end = readBlock(bank, block, block == half.first); end != VerifyEnd::Completed)
            return stop(end);
          ShowProgress(kReadCaption, FirmwareImage::blockAddress(bank, block), m_job.progress, m_view,
                       m_link.host());
        }
      }
    }
    ShowProgress(kReadCaption, FirmwareImage::kSize, m_job.progress, m_view, m_link.host());
    m_job.report.end = VerifyEnd::Completed;
    return VerifyEnd::Completed;
  }

 private:
  VerifyEnd readBlock(int bank, int block, bool selectPage) {
    const uint32_t address = FirmwareImage::blockAddress(bank, block);
    HandControlLink::Block data{};
    // This reads again until the block is answered. A lost line ends at once without asking; any
    // other failure asks Retry or Cancel.
    for (LinkOutcome read = m_link.ReadBlockData(address, data, selectPage); read != LinkOutcome::Answered;
         read = m_link.ReadBlockData(address, data, selectPage)) {
      if (read == LinkOutcome::LineLost) return VerifyEnd::LinkLost;
      if (m_job.prompter.ask(blockMessage(PromptKind::ReadBackFailed, "Error Reading Data at ", bank, block),
                             PromptIcon::Exclamation, PromptButtons::RetryCancel) != PromptAnswer::Retry) {
        return VerifyEnd::StoppedByUser;
      }
    }
    // The block lands at its own address in the image, which was sized to kSize in run().
    std::copy(data.begin(), data.end(), m_image.begin() + address);
    ++m_job.report.blocksCompared;
    return VerifyEnd::Completed;
  }

  VerifyEnd stop(VerifyEnd end) {
    m_job.report.end = end;
    m_job.prompter.ask(end == VerifyEnd::LinkLost
                           ? PromptMessage{PromptKind::LinkLost, HandControlLink::kLinkLostMessage}
                           : PromptMessage{PromptKind::ReadingStopped, "Reading stopped: nothing was saved."},
                       PromptIcon::Exclamation);
    return end;
  }

  FlashJob m_job;
  HandControlLink& m_link;
  ProgressView& m_view;
  std::vector<uint8_t>& m_image;
};

}  // namespace

VerifyEnd ReadBackHC(FlashJob job, ProgressView& view, std::vector<uint8_t>& image) {
  return ReadPass(job, view, image).run();
}

std::string backupFileName(const std::string& folder, const std::string& csum, const std::string& date) {
  const std::string stem = "Backup-" + csum + "-" + date;
  std::string name = stem + ".bin";
  // If "<stem>.bin" and "<stem>-2.bin" exist, the name becomes "<stem>-3.bin".
  for (int copy = 2; FileExists(folder + "/" + name); ++copy)
    name = stem + "-" + std::to_string(copy) + ".bin";
  return name;
}

std::string saveBackup(const std::string& folder, const std::string& port, const VersionTable& versions,
                       const std::vector<uint8_t>& image) {
  // A partial image or no folder returns "" before anything is written.
  if (image.size() != FirmwareImage::kSize || folder.empty()) return {};
  const uint32_t at = FirmwareImage::kCsumAddress;
  // The CSUM is little-endian: with 0x34 at kCsumAddress and 0x12 after it, this gives 0x1234,
  // written as 4 hex digits.
  const std::string csum = HexPad(static_cast<uint32_t>(image[at] | image[at + 1] << 8), 4);
  const std::string when = localTimestamp();
  // Only the first 10 characters of the timestamp go into the name.
  const std::string name = backupFileName(folder, csum, when.substr(0, 10));
  const VersionRow* row = versions.lookup(csum);
  const std::string release = row ? releaseText(row->TypeName, row->Major, row->Minor) : "an unknown release";
  const std::string description = "Backup of the hand control's firmware: " + release + ", CSUM " + csum +
                                  ".\r\nRead back from " + port + " on " + when + ".\r\n";
  const std::string path = folder + "/" + name;
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  // If the image itself cannot be written, no description is written and "" is returned.
  if (!writeFileAtomically(path, bytes)) return {};
  // The backup itself is whole; without its description it is still listed, as "no description".
  static_cast<void>(writeFileAtomically(path.substr(0, path.size() - 4) + ".txt", description));
  return name;
}
