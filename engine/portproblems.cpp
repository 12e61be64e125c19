/*
 * Builds the user-facing explanations for serial ports that will not open or stay silent.
 * openFailureAdvice judges the device itself first and the reported open error second. The busy,
 * silence and skip texts ask which processes hold the device, list them in one sentence and append
 * a remedy for each recognised grabber. portNotOpened puts the program's own heading above
 * whatever advice it is given. probeSkipReason tells a port scan which devices to leave alone.
 */
#include "engine/portproblems.h"

#include <vector>

#include "platform/serialdevices.h"

namespace {

constexpr char kModemManagerAdvice[] =
    "ModemManager tries every new serial adapter as a modem. Stop it while you program:\r\n"
    "    sudo systemctl stop ModemManager";
constexpr char kBrlttyAdvice[] =
    "brltty, the braille display service, claims many USB serial adapters (CH340, CP210x).\r\n"
    "If you use no braille display, remove it:\r\n"
    "    sudo apt remove brltty";

// "COM5 (/dev/ttyUSB0)", or the device alone when the user named it.
std::string portAndDevice(const std::string& port, const std::string& device) {
  // With port "COM5" and device "/dev/ttyUSB0" this gives "COM5 (/dev/ttyUSB0)". When the user
  // typed the device path itself, or the port maps to no device, only the port is shown.
  return device.empty() || device == port ? port : port + " (" + device + ")";
}

std::string holderList(const std::vector<DeviceHolder>& holders) {
  std::string list;
  for (size_t i = 0; i < holders.size(); ++i) {
    // Puts ", " between names and " and " before the last. Three holders read "a (process 1), b
    // (process 2) and c (process 3)"; a single holder gets no separator.
    if (i > 0) list += i + 1 == holders.size() ? " and " : ", ";
    list += holders[i].name + " (process " + std::to_string(holders[i].pid) + ")";
  }
  return list;
}

// The advice for the well-known grabbers among `holders`.
std::string grabberAdvice(const std::vector<DeviceHolder>& holders) {
  std::string advice;
  for (const DeviceHolder& holder : holders) {
    // brltty is matched by name prefix, so any holder whose name starts with "brltty" gets its
    // advice.
    const char* text = holder.name == "ModemManager"         ? kModemManagerAdvice
                       : holder.name.rfind("brltty", 0) == 0 ? kBrlttyAdvice
                                                             : nullptr;
    // Each advice text is added at most once, even when several holders share it, and each is
    // preceded by a blank line.
    if (text && advice.find(text) == std::string::npos) advice += std::string("\r\n\r\n") + text;
  }
  return advice;
}

std::string closeThem(const std::vector<DeviceHolder>& holders) {
  return holders.size() == 1 ? "Close that program and try again." : "Close those programs and try again.";
}

std::string busyAdvice(const std::string& port, const std::string& device) {
  const std::vector<DeviceHolder> holders = processesUsing(device);
  // The device reported busy, yet no holding process was found, so only the generic text can be
  // given.
  if (holders.empty())
    return portAndDevice(port, device) + " is in use by another program. Close it and try again.";
  return portAndDevice(port, device) + " is in use by " + holderList(holders) + ". " + closeThem(holders) +
         grabberAdvice(holders);
}

std::string permissionAdvice(const std::string& port, const std::string& device) {
  const std::string group = deviceGroup(device);
  // Joining the group cannot help when the group is unknown, is root, or already includes the
  // user, so the plain statement is given alone.
  if (group.empty() || group == "root" || userInGroup(group))
    return "Your user may not open " + portAndDevice(port, device) + ".";
  return "Your user may not open " + portAndDevice(port, device) + ": it belongs to the group \"" + group +
         "\".\r\nJoin the group with\r\n    sudo usermod -aG " + group +
         " $USER\r\nthen log out and in again.";
}

}  // namespace

std::string openFailureAdvice(const std::string& port, const std::string& device, SerialOpenError error) {
  // An empty device means the chosen port mapped to nothing.
  if (device.empty()) return port + " is neither a COM name nor a device.";
  // A missing device or one that is not a terminal explains the failure whatever error the open
  // reported, so the device's kind is checked before the error.
  switch (deviceKind(device)) {
    case DeviceKind::Missing:
      return portAndDevice(port, device) +
             " is not connected. Plug in the cable or USB adapter, or choose another port.";
    case DeviceKind::NotATerminal:
      return portAndDevice(port, device) + " is not a serial port.";
    case DeviceKind::Terminal:
      break;
  }
  switch (error) {
    case SerialOpenError::PermissionDenied:
      return permissionAdvice(port, device);
    case SerialOpenError::Busy:
      return busyAdvice(port, device);
    case SerialOpenError::NotFound:
      // NotFound gets the same wording as a Missing device.
      return portAndDevice(port, device) +
             " is not connected. Plug in the cable or USB adapter, or choose "
             "another port.";
    default:
      return "The system would not open " + portAndDevice(port, device) + ".";
  }
}

PromptMessage portNotOpened(const std::string& advice) {
  // The advice is also the message's argument, apart from the heading.
  return {PromptKind::PortNotOpened, "Error Opening COM Port\r\n\r\n" + advice, {advice}};
}

std::string silenceAdvice(const std::string& device) {
  // Any program that reads the port may take the hand control's replies before we see them.
  const std::vector<DeviceHolder> holders = processesUsing(device);
  // Returns an empty string when no other process holds the device.
  if (holders.empty()) return {};
  return "The hand control may not have heard us: " + holderList(holders) +
         (holders.size() == 1 ? " also has " : " also have ") + device + " open. " + closeThem(holders) +
         grabberAdvice(holders);
}

std::string probeSkipReason(const std::string& device, const std::vector<std::string>& consoles) {
  for (const std::string& console : consoles) {
    // Consoles are matched by exact string comparison with the device path.
    if (console == device) return "skipped: the system console's port, where a login prompt may listen";
  }
  const std::vector<DeviceHolder> holders = processesUsing(device);
  if (!holders.empty()) return "skipped: in use by " + holderList(holders);
  return {};
}
