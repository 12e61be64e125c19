#pragma once

// How a serial port sleeps until its line has news while the program stays live: the window
// handles clicks and repaints meanwhile, the command line a Ctrl+C. The port owns its descriptor;
// a wait only watches it.
class LineWait {
 public:
  virtual ~LineWait() = default;

  // Sleeps until `fd` can be read (with `input`) or written (with `output`), it reports a hang-up
  // or an error, `ms` milliseconds pass, or interrupt() is called. May return early. True when the
  // line woke it (it can be read or written, or it hung up).
  virtual bool waitFor(int fd, bool input, bool output, int ms) = 0;
  // Sleeps `ms` milliseconds without watching any line; ends early on interrupt() only.
  virtual void pause(int ms) = 0;
  // Ends every wait under way (the port is being closed by code that runs within one).
  virtual void interrupt() = 0;
  // `fd` is about to be closed: nothing may watch it from now on.
  virtual void forget(int fd) = 0;
};
