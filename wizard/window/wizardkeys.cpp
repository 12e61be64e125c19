/*
 * Turns Qt key events into the Windows virtual-key codes and the modifier mask that the wizard's
 * keyboard rules use.
 */
#include "wizard/window/wizardkeys.h"

#include <QKeyEvent>
#include <utility>

namespace {

// Qt key and the Windows virtual-key code of the keys without a character of their own.
constexpr std::pair<int, int> kNamedKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
};

}  // namespace

int windowsKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  // Qt's codes for 0 to 9 and A to Z are their upper-case ASCII values, which the virtual-key
  // codes share.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  // F1 is 112, so F5 gives 116 and F24 gives 135.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  // A linear search of the table; Backtab (Shift+Tab) gives 9, the same as Tab.
  for (const auto& [qtKey, code] : kNamedKeys)
    if (qtKey == key) return code;
  // Every other key, punctuation included, gives 0.
  return 0;
}

int shiftMask(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  int mask = 0;
  // The bits add up: Ctrl+Shift gives 3, Shift+Alt gives 5.
  if (modifiers & Qt::ShiftModifier) mask |= 1;
  if (modifiers & Qt::ControlModifier) mask |= 2;
  if (modifiers & Qt::AltModifier) mask |= 4;
  return mask;
}
