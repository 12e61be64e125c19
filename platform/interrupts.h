#pragma once

// Ctrl+C (SIGINT) for a command-line program that must stop at a safe point. While armed, the
// first press is only recorded, so the program can finish what must not be cut off and stop;
// a second press ends the program at once, as Ctrl+C normally does. Unarmed, Ctrl+C keeps its
// usual meaning.

// Records the next press instead of ending the program; any earlier press is forgotten.
void armInterrupts();
// Gives Ctrl+C back its usual meaning.
void disarmInterrupts();
// True once for a press recorded while armed (the record is cleared).
bool takeInterrupt();
// A descriptor that becomes readable at each recorded press, so a program asleep in poll()
// wakes for it; takeInterrupt() empties it. -1 when none could be made.
int interruptWakeFd();
