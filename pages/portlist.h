#pragma once

#include <functional>
#include <string>
#include <vector>

// A serial port of the port page's list: its name (what gComPort and the settings file hold)
// and the text the list shows for it, which may add the device and its description.
struct PortListEntry {
  std::string name;  // "COM5"
  std::string text;  // "COM5  /dev/ttyUSB0  FT232R USB UART (FTDI)", or just the name
};

// The serial ports that exist on this machine, in any order and under any names.
using PortLister = std::function<std::vector<PortListEntry>()>;

// The port page's list: "None" first, then the ports that exist in ascending COM order, and
// which entry is selected.
struct PortList {
  std::vector<PortListEntry> entries;  // entries[0] is "None"
  int selected = 0;
};

// Builds the list from the ports that exist. Names not of the form COMn are never offered. The entry whose
// name equals `savedPort` ignoring letter case is selected; "None" when `savedPort` is empty or names no
// listed port.
PortList buildPortList(const std::vector<PortListEntry>& existing, const std::string& savedPort);
