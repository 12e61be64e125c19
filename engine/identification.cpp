#include "engine/identification.h"

#include "engine/link.h"
#include "platform/version.h"
#include "settings/versiontable.h"
#include "text/hexpad.h"

namespace {

constexpr size_t kStatusLength = 95;
constexpr size_t kStatusCsumAt = 88;  // characters 89-92
const char kRule[] = "___________________";

bool lookup(const VersionTable& versions, const std::string& csum, std::string& typeName, int16_t& major,
            int16_t& minor) {
  const VersionRow* row = versions.lookup(csum);
  if (!row) {
    typeName = "Unknown";
    major = minor = 0;
    return false;
  }
  typeName = row->TypeName;
  major = row->Major;
  minor = row->Minor;
  return true;
}

// "4.06": the minor version has at least two digits.
std::string versionText(int major, int minor) { return std::to_string(major) + "." + minorText(minor); }

}  // namespace

bool LookupFileVersion(ProgramState& programmer, std::string& typeName, int16_t& major, int16_t& minor) {
  programmer.gFileCsum = HexPad(programmer.FirmwareImage.csumWord(), 4);
  return lookup(programmer.versions, programmer.gFileCsum, typeName, major, minor);
}

bool QueryHCVersion(ProgramState& programmer, std::string& typeName, int16_t& major, int16_t& minor) {
  typeName = "Unknown";
  major = minor = 0;
  if (!programmer.link) return false;
  std::string status;
  const bool gotStatus = programmer.link->SendCommand("@@3XXXXXXXX", kStatusLength, 2000, 1, status);
  const bool pinged = programmer.link->PingHC();
  // Without an answer there is no CSUM to look up: a table row with an empty key must not
  // name a hand control that never spoke.
  if (!gotStatus || !pinged) return false;
  programmer.hc.answered = true;
  programmer.hc.gHCCsum = status.substr(kStatusCsumAt, 4);
  return lookup(programmer.versions, programmer.hc.gHCCsum, typeName, major, minor);
}

bool RefreshHCStatus(ProgramState& programmer) {
  programmer.hc.setUnknown();
  if (programmer.settings.gComPort.empty()) return false;
  std::string typeName;
  int16_t major = 0;
  int16_t minor = 0;
  if (QueryHCVersion(programmer, typeName, major, minor)) {
    programmer.hc.gHCType = typeName;
    programmer.hc.gHCMajor = major;
    programmer.hc.gHCMinor = minor;
  }
  return programmer.hc.answered;
}

std::string GetStatusText(ProgramState& programmer) {
  std::string text;
  auto line = [&text](const std::string& content) { text += content + "\r\n"; };
  const bool portChosen = !programmer.settings.gComPort.empty();
  if (!portChosen) {
    line("No COM port specified!");
    line("");
  }
  if (!programmer.gFirmwareFile.empty()) {
    line("File: " + programmer.gFirmwareFile);
    std::string typeName;
    int16_t major = 0;
    int16_t minor = 0;
    if (programmer.gFirmwareFile == programmer.FirmwareImage.unreadFile()) {
      // The chosen file could not be read: the image still holds an earlier file, whose version
      // and CSUM would be shown under this file's name.
      line("Version: Unknown");
      line("Type: Unknown");
      line("CSUM: ");
    } else if (LookupFileVersion(programmer, typeName, major, minor)) {
      line("Version: " + versionText(major, minor));
      line("Type: " + typeName);
    } else {
      line("Version: Unknown");
      line("Type: Unknown");
      line("CSUM: " + programmer.gFileCsum);
    }
  }
  if (portChosen) {
    const HandControlIdentity& hc = programmer.hc;
    line(kRule);
    line("Hand Control");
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
