/*
 * Identifies the firmware of a file and of the attached hand control by their 4-digit CSUM through
 * the version table, and builds the status report from them. RefreshHCStatus resets the hand
 * control's identity in the program state, asks the hand control through QueryHCVersion and stores
 * what it found. GetStatusText only reads that stored identity and the loaded image, so it shows
 * the current hand control only after a refresh. unfinishedProgrammingOf searches the history by
 * CSUM once the hand control answered, and by port otherwise.
 */
#include "engine/identification.h"

#include <utility>

#include "engine/history.h"
#include "engine/link.h"
#include "platform/version.h"
#include "settings/versiontable.h"
#include "text/hexpad.h"

namespace {

// The CSUM is the 4 characters starting at this offset of the status reply.
constexpr size_t kStatusCsumAt = 88;  // characters 89-92
const char kRule[] = "___________________";

// The CSUM is kept whatever the lookup says; without a matching row the release stays unknown as
// "Unknown", 0, 0.
FirmwareRelease identify(const VersionTable& versions, std::string csum) {
  FirmwareRelease release;
  release.csum = std::move(csum);
  if (const VersionRow* row = versions.lookup(release.csum)) {
    release.known = true;
    release.typeName = row->TypeName;
    release.major = row->Major;
    release.minor = row->Minor;
  }
  return release;
}

}  // namespace

FirmwareRelease LookupFileVersion(const FirmwareImage& image, const VersionTable& versions) {
  // The image's CSUM word is written as 4 hex digits, the same form in which the status reply
  // carries it.
  return identify(versions, HexPad(image.csumWord(), 4));
}

std::optional<FirmwareRelease> QueryHCVersion(HandControlLink& link, const VersionTable& versions) {
  std::string status;
  const LinkOutcome gotStatus = link.queryStatus(status);
  // Both exchanges run before either is checked, so the ping follows the status query even when
  // that query failed.
  const LinkOutcome pinged = link.PingHC();
  // Without an answer there is no CSUM to look up: a table row with an empty key must not
  // name a hand control that never spoke.
  if (gotStatus != LinkOutcome::Answered || pinged != LinkOutcome::Answered) return std::nullopt;
  return identify(versions, status.substr(kStatusCsumAt, 4));
}

bool RefreshHCStatus(ProgramState& state) {
  HandControlIdentity& hc = state.hc;
  // Reset first, so a failed query leaves "Unknown" and not an earlier hand control's identity;
  // with no port or link, asked stays false and the report adds no "No answer" line.
  hc.setUnknown();
  if (state.settings.gComPort.empty() || !state.link) return false;
  hc.asked = true;
  const std::optional<FirmwareRelease> release = QueryHCVersion(*state.link, state.versions);
  if (!release) return false;
  hc.answered = true;
  // Stored even when the release is unknown, so the report can still show the CSUM.
  hc.gHCCsum = release->csum;
  hc.gHCType = release->typeName;
  hc.gHCMajor = release->major;
  hc.gHCMinor = release->minor;
  return true;
}

std::string unfinishedProgrammingOf(const ProgramState& state) {
  const HandControlIdentity& hc = state.hc;
  if (hc.answered) return unfinishedProgramming(state.folder, hc.gHCCsum);
  // Without an answer there is no CSUM, so the history is searched under both the chosen port name
  // and the device it maps to.
  const std::vector<std::string> ports = {state.settings.gComPort,
                                          state.link ? state.link->devicePath() : std::string()};
  const std::string unfinished = unfinishedProgramming(state.folder, "", ports);
  return unfinished.empty() ? unfinished : unfinished + "\r\n" + kWaitsForTheRestOfARun;
}

std::string GetStatusText(const ProgramState& state) {
  std::string text;
  auto line = [&text](const std::string& content) { text += content + "\r\n"; };
  const bool portChosen = !state.settings.gComPort.empty();
  if (!portChosen) {
    line("No COM port specified!");
    line("");
  }
  if (!state.gFirmwareFile.empty()) {
    line("File: " + state.gFirmwareFile);
    if (state.gFirmwareFile == state.FirmwareImage.unreadFile()) {
      // The chosen file could not be read: the image still holds an earlier file, whose version
      // and CSUM would be shown under this file's name.
      line("Version: Unknown");
      line("Type: Unknown");
      line("CSUM: ");
    } else if (const FirmwareRelease file = LookupFileVersion(state.FirmwareImage, state.versions);
               file.known) {
      line("Version: " + versionText(file.major, file.minor));
      line("Type: " + file.typeName);
    } else {
      line("Version: Unknown");
      line("Type: Unknown");
      line("CSUM: " + file.csum);
    }
  }
  if (portChosen) {
    const HandControlIdentity& hc = state.hc;
    line(kRule);
    line("Hand Control");
    // Above the identity, which an interrupted programming run leaves looking like the new
    // release: the CSUM's block is written first.
    if (hc.asked && !hc.answered) line("No answer from the hand control.");
    if (hc.asked) {
      const std::string unfinished = unfinishedProgrammingOf(state);
      if (!unfinished.empty()) line(unfinished);
    }
    // An unlisted or silent hand control also gets a CSUM line, which is empty when it never
    // answered.
    if (hc.gHCType != "Unknown") {
      line("Version: " + versionText(hc.gHCMajor, hc.gHCMinor));
      line("Type: " + hc.gHCType);
    } else {
      line("Version: Unknown");
      line("Type: Unknown");
      line("CSUM: " + hc.gHCCsum);
    }
  }
  line(kRule);
  line("");
  const ProgramVersion exe = programVersion();
  line("EXE Version: " + std::to_string(exe.major) + "." + std::to_string(exe.minor) + "." +
       std::to_string(exe.revision));
  return text;
}
