#pragma once

class QKeyEvent;

// The Windows virtual-key code the wizard's keyboard rules speak of (Enter 13, Escape 27,
// Left 37, Right 39, letters and digits as their upper-case character), or 0 for a key that has
// none.
int windowsKeyCode(const QKeyEvent& event);
// The modifier mask of the event: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(const QKeyEvent& event);
