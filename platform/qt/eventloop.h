#pragma once

// Every Pylorn program (the window, pylorn-cli, the tests and the benchmarks) runs on Qt's own
// event loop rather than GLib's. The window takes a turn of its loop once a frame while it
// compares block sums, and a turn of GLib's loop costs half as much again as a turn of Qt's.
// Nothing of ours needs GLib's: D-Bus, the display connection and the serial port are all served
// by Qt's, and the GTK file chooser runs a loop of its own while it is open.
// Call before the application object is made.
void useQtEventLoop();
