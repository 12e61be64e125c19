#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recording of the serial line: every byte each way with the moment it passed the port, and the
// port's opening, closing and loss. One event a line of text:
//
//   # a comment
//   0.000000 open /dev/ttyUSB0
//   0.000412 > "@@100XXXXXX"
//   0.006930 < "#"
//   1.204000 lost end of file
//
// The time is seconds since the recording began, on a clock that never goes backwards. ">" are
// the bytes the program wrote toward the hand control, "<" those it read from it, as quoted
// text: printable ASCII as it is, a quote, a backslash and every other byte as \xHH.
struct LineEvent {
  enum class Kind { Open, OpenFailed, Close, Sent, Received, Lost };
  int64_t timeUs = 0;
  Kind kind = Kind::Sent;
  std::string text;  // the bytes (Sent, Received), the device (Open), the reason or the cause
};

// The event's line, without its line end.
std::string formatLineEvent(const LineEvent& event);

// Reads one line; false for a comment, a blank line or a line that is no event.
bool parseLineEvent(const std::string& line, LineEvent& event);

// A recording read from a file; `error` names the first line that is neither an event, a comment
// nor blank ("" when all were read).
struct LineRecording {
  std::vector<LineEvent> events;
  std::string error;
};
LineRecording readLineRecording(const std::string& path);
