/*
 * Writes the support trace. OpenDebugLog recreates an empty file and switches tracing off;
 * SetDebugEnabled switches it on. Each DebugLog line is stamped from the injected clock, handed to
 * the echo if one is set, and written and flushed at once. The file is closed on reopen and in the
 * destructor.
 */
#include "diag/tracefile.h"

#include <cstdio>

#include "platform/localtime.h"

namespace {

const char kTraceFileName[] = "debugexe.txt";

}  // namespace

// An empty clock falls back to localNow, so m_clock is always callable.
TraceFile::TraceFile(Clock clock) : m_clock(clock ? std::move(clock) : Clock(localNow)) {}

TraceFile::~TraceFile() { CloseDebugLog(); }

void TraceFile::OpenDebugLog(const std::string& folder) {
  CloseDebugLog();
  m_enabled = false;
  std::string path = folder.empty() ? kTraceFileName : folder + "/" + kTraceFileName;
  std::remove(path.c_str());
  // A folder we cannot write to simply means no trace; support can still ask for one later.
  m_file = std::fopen(path.c_str(), "wb");
}

void TraceFile::CloseDebugLog() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

void TraceFile::DebugLog(const std::string& text) {
  if (m_echo) m_echo(timeStamp(m_clock()) + ": " + text);
  if (!m_enabled || !m_file) return;
  std::string line = timeStamp(m_clock()) + ": " + text + "\r\n";
  std::fwrite(line.data(), 1, line.size(), m_file);
  // Each line is flushed at once, so a crash loses no line already logged.
  std::fflush(m_file);
}

std::string TraceFile::timeStamp(const std::tm& time) {
  char stamp[32];
  // std::tm counts years from 1900 and months from 0, hence the two offsets.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return stamp;
}
