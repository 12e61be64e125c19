#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "settings/iniline.h"

// The ordered entries of an INI document. Positions count from 1, in insertion (file) order; there
// is no lookup by name, callers scan.
class INIlines {
 public:
  using Entries = std::deque<INIline>;

  // Appends an entry and returns it; the reference stays valid until the entry is removed.
  INIline& Add(std::string group, std::string section = {}, std::string value = {});
  // Empties the collection; always 0.
  int16_t Clear();
  // The entry at 1-based `index`; nullptr outside 1 .. Count().
  INIline* Item(int index);
  const INIline* Item(int index) const;
  int Count() const { return static_cast<int>(m_lines.size()); }
  // Removes the entry at 1-based `index`; later entries move up. False outside 1 .. Count().
  bool Remove(int index);

  // Enumeration in order (for range-based for).
  Entries::iterator begin() { return m_lines.begin(); }
  Entries::iterator end() { return m_lines.end(); }
  Entries::const_iterator begin() const { return m_lines.begin(); }
  Entries::const_iterator end() const { return m_lines.end(); }

 private:
  Entries m_lines;
};
