#pragma once

// Ctrl+C (SIGINT), and SIGTERM and SIGHUP (a shutdown, a closed terminal), for a command-line
// program that must stop at a safe point. While armed, the first signal is only recorded, so the
// program can finish what must not be cut off and stop; a second one of the same kind ends the
// program at once, as it normally does. Unarmed, each keeps its usual meaning.

// Records the next press instead of ending the program; any earlier press is forgotten.
void armInterrupts();
// Gives Ctrl+C back its usual meaning.
void disarmInterrupts();
// The signal recorded while armed (SIGINT, SIGTERM or SIGHUP), once; 0 when none (the record is
// cleared).
int takeInterrupt();
// A signal is recorded and not yet taken. Costs no call into the kernel, unlike takeInterrupt(),
// so it may be asked at every step.
bool interruptPending();
// A descriptor that becomes readable at each recorded press, so a program asleep in poll()
// wakes for it; takeInterrupt() empties it. -1 when none could be made.
int interruptWakeFd();
