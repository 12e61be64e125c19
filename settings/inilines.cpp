/*
 * Keeps INI entries in a deque, addressed from 1: Item(1) .. Item(Count()) map to indexes 0 ..
 * Count()-1.
 */
#include "settings/inilines.h"

#include <utility>

INIline& INIlines::Add(std::string group, std::string section, std::string value) {
  // Appending to a deque leaves references to earlier entries valid, as the returned reference
  // needs.
  return m_lines.emplace_back(INIline{std::move(group), std::move(section), std::move(value)});
}

int16_t INIlines::Clear() {
  m_lines.clear();
  return 0;
}

INIline* INIlines::Item(int index) {
  // Zero, negative or past-the-end positions give nullptr instead of touching the deque.
  if (index < 1 || index > Count()) return nullptr;
  return &m_lines[static_cast<size_t>(index - 1)];
}

const INIline* INIlines::Item(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return &m_lines[static_cast<size_t>(index - 1)];
}

bool INIlines::Remove(int index) {
  if (index < 1 || index > Count()) return false;
  m_lines.erase(m_lines.begin() + (index - 1));
  return true;
}
