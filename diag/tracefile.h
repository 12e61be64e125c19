#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

// The support trace "debugexe.txt": one time-stamped line per event while tracing is on.
// Only the settings loader and the HTTP client write to it.
class TraceFile {
 public:
  using Clock = std::function<std::tm()>;

  // `clock` gives the local date and time of a line; the default reads the system clock.
  explicit TraceFile(Clock clock = {});
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Deletes "debugexe.txt" in `folder` (the current folder when empty), creates it afresh and
  // empty, and turns tracing off. A folder that cannot be written leaves tracing without file.
  void OpenDebugLog(const std::string& folder = "");
  void CloseDebugLog();
  void SetDebugEnabled(bool flag) { m_enabled = flag; }
  // Hands every line to `echo` as well (without its time stamp's line end), whether tracing
  // to the file is on or not: pylorn-cli --verbose shows them as they are written.
  void setEcho(std::function<void(const std::string&)> echo) { m_echo = std::move(echo); }
  bool IsDebugEnabled() const { return m_enabled; }
  // When enabled and open, appends "YYYYMMDDhhmmss: " + text + CR LF.
  void DebugLog(const std::string& text);

  // "YYYYMMDDhhmmss" for `time`.
  static std::string timeStamp(const std::tm& time);

 private:
  Clock m_clock;
  std::FILE* m_file = nullptr;
  bool m_enabled = false;
  std::function<void(const std::string&)> m_echo;
};
