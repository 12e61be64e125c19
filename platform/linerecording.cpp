/*
 * Turns serial-line events into one text line each and back again, and reads a whole recording.
 * formatLineEvent writes the time, the kind's word from kWords, then quoted bytes or free text.
 * parseLineEvent undoes this with the same table, and readLineRecording applies it line by line,
 * stopping at the first line it cannot read.
 */
#include "platform/linerecording.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <utility>

namespace {

// Writing and reading both look words up here, so a word changed here stays readable in new
// recordings but no longer parses in older ones.
constexpr std::pair<LineEvent::Kind, const char*> kWords[] = {
    {LineEvent::Kind::Open, "open"},   {LineEvent::Kind::OpenFailed, "open-failed"},
    {LineEvent::Kind::Close, "close"}, {LineEvent::Kind::Sent, ">"},
    {LineEvent::Kind::Received, "<"},  {LineEvent::Kind::Lost, "lost"},
};

bool carriesBytes(LineEvent::Kind kind) {
  return kind == LineEvent::Kind::Sent || kind == LineEvent::Kind::Received;
}

// Example: the bytes A, a quote and 0x0D become A\x22\x0D between quotes; `escaped` holds the four
// characters of \xHH plus the NUL.
std::string quoted(const std::string& bytes) {
  std::string text = "\"";
  for (const unsigned char byte : bytes) {
    if (byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a quoted text that fills `text` whole; false when it is not one.
bool unquoted(const std::string& text, std::string& bytes) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  bytes.clear();
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '"') return false;
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // An escape needs all of \xHH before the closing quote, so i + 3 must stay below the last
    // index; a cut-off \x4 fails.
    if (i + 4 >= text.size() || text[i + 1] != 'x') return false;
    const int high = hexDigit(text[i + 2]), low = hexDigit(text[i + 3]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

// "12.000345" as microseconds; false when it is not that.
bool parseTime(const std::string& text, int64_t& us) {
  const size_t point = text.find('.');
  // Exactly six digits must follow the point: "12.000345" reads its digits as 12000345
  // microseconds, while "12.5" and ".000345" fail.
  if (point == std::string::npos || point == 0 || text.size() - point != 7) return false;
  us = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    us = us * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string formatLineEvent(const LineEvent& event) {
  char time[32];
  std::snprintf(time, sizeof time, "%" PRId64 ".%06" PRId64, event.timeUs / 1000000, event.timeUs % 1000000);
  std::string line = time;
  for (const auto& [kind, word] : kWords) {
    if (kind == event.kind) line += std::string(" ") + word;
  }
  // Byte events always carry a quoted text, "" when empty; other kinds add their text only when it
  // is not empty.
  if (carriesBytes(event.kind)) return line + " " + quoted(event.text);
  return event.text.empty() ? line : line + " " + event.text;
}

bool parseLineEvent(const std::string& line, LineEvent& event) {
  const size_t timeEnd = line.find(' ');
  if (timeEnd == std::string::npos || !parseTime(line.substr(0, timeEnd), event.timeUs)) return false;
  const size_t wordEnd = line.find(' ', timeEnd + 1);
  // The word ends at the next space or at the line end, and the rest may hold spaces: "1.204000
  // lost end of file" gives lost and "end of file".
  const std::string word =
      line.substr(timeEnd + 1, wordEnd == std::string::npos ? wordEnd : wordEnd - timeEnd - 1);
  const std::string rest = wordEnd == std::string::npos ? std::string() : line.substr(wordEnd + 1);
  for (const auto& [kind, name] : kWords) {
    if (word != name) continue;
    event.kind = kind;
    if (carriesBytes(kind)) return unquoted(rest, event.text);
    event.text = rest;
    return true;
  }
  return false;
}

LineRecording readLineRecording(const std::string& path) {
  LineRecording recording;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    recording.error = "cannot read " + path;
    return recording;
  }
  std::string line;
  // Comments and blank lines are counted too, so the error names the file's own line number; a
  // trailing CR is dropped so CRLF files read as well.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    LineEvent event;
    if (!parseLineEvent(line, event)) {
      recording.error = path + ":" + std::to_string(number) + ": not a line event";
      return recording;
    }
    recording.events.push_back(std::move(event));
  }
  return recording;
}
