#pragma once

#include <string>
#include <vector>

// The serial devices of this machine as the port list shows them, asked of the system
// (QSerialPortInfo and /sys); opening one is the port's business (platform/termiosport.h).

// A port of the port list that exists on this machine.
struct SerialPortEntry {
  std::string name;         // "COM5"
  std::string device;       // "/dev/ttyUSB0" (a ports/COMn link shows the device it points at)
  std::string description;  // "FT232R USB UART", empty when the system names none
  std::string text;         // "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)"
};

// True when the device that `name` maps to exists, is a terminal and, for a built-in port
// (/dev/ttyS*), is backed by real hardware. `folder` is where "ports/COMn" links are looked for.
bool CommPortExists(const std::string& name, const std::string& folder);
bool CommPortExists(const std::string& name);

// COM1 to COM16, those that exist, then every other serial device present under its own name
// from COM17 on (as the folder's ports.txt remembers it, or the next free one), in order.
// Writes nothing.
std::vector<SerialPortEntry> listSerialPorts(const std::string& folder);
std::vector<SerialPortEntry> listSerialPorts();

// The device of `name` as the port list showed it: devicePathFor, or for a name from COM17 on
// that the list gave but "ports.txt" does not hold yet, the listed device, which is then
// remembered there. Empty when the name names no device.
std::string resolveComName(const std::string& name, const std::string& folder);
