#pragma once

#include <string>
#include <vector>

// What the system can tell about a serial device that a port will not open or stays silent on.

// A process that has a device open.
struct DeviceHolder {
  int pid = 0;
  std::string name;  // the program's name, as the system shows it ("ModemManager")
};

// The other processes that have `device` (or the device it links to) open, found through
// /proc; none when there are none or they cannot be seen. On a pseudo-terminal, the process
// that holds its master side is the line's far end and not counted.
std::vector<DeviceHolder> processesUsing(const std::string& device);

// The group that owns `device` ("dialout"); "" when it cannot be told.
std::string deviceGroup(const std::string& device);

// Whether the current user belongs to `group` (as the running process sees it).
bool userInGroup(const std::string& group);

// What `path` is: nothing, something that is not a terminal, or a terminal device.
enum class DeviceKind { Missing, NotATerminal, Terminal };
DeviceKind deviceKind(const std::string& path);
