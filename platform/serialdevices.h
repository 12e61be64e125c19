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
// /proc; none when there are none or they cannot be seen. The process at the far end of a
// pseudo-terminal is the line's other end and not counted.
std::vector<DeviceHolder> processesUsing(const std::string& device);

// The terminals the system console writes to, as device paths ("/dev/ttyS0"), read from
// `activeList` (the kernel's list of them); none when it cannot be read.
std::vector<std::string> consoleDevices(const std::string& activeList = "/sys/class/tty/console/active");

// The group that owns `device` ("dialout"); "" when it cannot be told.
std::string deviceGroup(const std::string& device);

// Whether the current user belongs to `group` (as the running process sees it).
bool userInGroup(const std::string& group);

// What `path` is: nothing, something that is not a terminal, or a terminal device.
enum class DeviceKind { Missing, NotATerminal, Terminal };
DeviceKind deviceKind(const std::string& path);
