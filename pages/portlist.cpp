/*
 * Builds the port page's list from whatever the lister reports: it keeps exact COMn names, orders
 * them by number, drops repeated names, then selects the saved port.
 */
#include "pages/portlist.h"

#include <algorithm>

#include "platform/portmap.h"
#include "text/text.h"

PortList buildPortList(const std::vector<PortListEntry>& existing, const std::string& savedPort) {
  PortList list;
  list.entries.push_back({"None", "None"});
  std::vector<PortListEntry> ports;
  for (const PortListEntry& port : existing) {
    const int number = comPortNumber(port.name);
    // The name must read back exactly as "COM" plus its number written by std::to_string, and the
    // number must be positive; an entry with empty text shows its name instead.
    if (number > 0 && port.name == "COM" + std::to_string(number))
      ports.push_back({port.name, port.text.empty() ? port.name : port.text});
  }
  // stable_sort keeps equal names next to each other in the lister's order, so the loop below,
  // comparing with the last kept entry, keeps the first.
  std::stable_sort(ports.begin(), ports.end(), [](const PortListEntry& a, const PortListEntry& b) {
    return comPortNumber(a.name) < comPortNumber(b.name);
  });
  for (const PortListEntry& port : ports) {
    if (list.entries.back().name != port.name) list.entries.push_back(port);
  }
  if (savedPort.empty()) return list;
  // Starting at 1 skips "None"; selected stays 0 when nothing matches.
  for (size_t i = 1; i < list.entries.size(); ++i) {
    if (sameIgnoringCase(list.entries[i].name, savedPort)) {
      list.selected = static_cast<int>(i);
      break;
    }
  }
  return list;
}
