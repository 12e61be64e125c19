#pragma once

#include <map>
#include <string>

// The port map: how a COM name of the port list and the settings file becomes a serial device.
// A symbolic link "ports/COMn" in the program's folder wins (the simulated hand control and the
// tests use it); otherwise COM1-COM4 are /dev/ttyS0-3, COM5-COM12 /dev/ttyUSB0-7 and
// COM13-COM16 /dev/ttyACM0-3. A name that is already a device path is taken as it is.

// The number of a COM name, read from its 4th character on ("COM12" gives 12); 0 when the name
// is not "COM" followed by digits.
int comPortNumber(const std::string& name);

// The device path of `name` as seen from `folder` (the program's folder); empty when `name` is
// neither a mapped COM name nor a device path.
std::string devicePathFor(const std::string& name, const std::string& folder);

// The same, seen from the program's folder.
std::string devicePathFor(const std::string& name);

// The highest COM number of the fixed map. Serial devices the map does not cover (USB adapters
// beyond the eighth, /dev/ttyAMA*, /dev/rfcomm*) get COM17 and up, kept in the program's folder
// in "ports.txt" (lines "COM17=/dev/serial/by-id/...") so a device keeps its name across
// restarts.
constexpr int kHighestComPort = 16;
constexpr const char* kAssignedPortsFile = "ports.txt";

// The assignments of "ports.txt" in `folder`: COM number to device key.
std::map<int, std::string> assignedPorts(const std::string& folder);

// The COM name of `deviceKey` (a stable path of the device): its assignment in `folder`, or the
// next free number from 17 on, then remembered there. 0 when it could not be remembered.
int assignComNumber(const std::string& folder, const std::string& deviceKey);

// The number `deviceKey` has among `assigned`, or the next free one from 17 on, which is added
// to `assigned` only: listing the ports writes nothing. A port is remembered once it is used.
int listedComNumber(std::map<int, std::string>& assigned, const std::string& deviceKey);

// Remembers COM`number` as `deviceKey` in `folder`'s "ports.txt". True when it is remembered;
// false when it could not be written, or when the number is already another device's.
bool rememberComNumber(const std::string& folder, int number, const std::string& deviceKey);

// True for a device of the fixed map (/dev/ttyS0-3, /dev/ttyUSB0-7, /dev/ttyACM0-3): it has its
// COM name from the map even while a link gives that name to another device, and never gets one
// from 17 on.
bool isMappedDevice(const std::string& device);
