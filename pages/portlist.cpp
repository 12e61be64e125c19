#include "pages/portlist.h"

#include "platform/portmap.h"
#include "settings/text.h"

PortList buildPortList(const std::vector<PortListEntry>& existing, const std::string& savedPort) {
  PortList list;
  list.entries.push_back({"None", "None"});
  for (int number = 1; number <= kHighestComPort; ++number) {
    const std::string name = "COM" + std::to_string(number);
    for (const PortListEntry& port : existing) {
      if (port.name != name) continue;
      list.entries.push_back({name, port.text.empty() ? name : port.text});
      break;
    }
  }
  if (savedPort.empty()) return list;
  const std::string wanted = upperCase(savedPort);
  for (size_t i = 1; i < list.entries.size(); ++i) {
    if (upperCase(list.entries[i].name) == wanted) {
      list.selected = static_cast<int>(i);
      break;
    }
  }
  return list;
}
