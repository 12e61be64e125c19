/*
 * Writes messages to standard output and warnings to standard error, and shows progress as one
 * rewritten terminal line or as plain lines. With --json it stores messages for the result
 * instead. m_progressLength, the open progress line's length, links progress to every later print.
 */
#include "cli/console.h"

Console::Console(std::ostream& out, std::ostream& err, bool terminal)
    : m_out(out), m_err(err), m_terminal(terminal) {}

// A CR directly before an LF is dropped and the LF is copied on the next pass; any other CR
// becomes LF, so "a\r\nb\rc" gives "a\nb\nc".
std::string Console::plainLines(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      lines += '\n';
    }
  }
  return lines;
}

void Console::info(const std::string& text) {
  if (m_json) {
    m_messages.push_back({false, plainLines(text)});
    return;
  }
  print(m_out, text);
}

void Console::warning(const std::string& text) {
  if (m_json) m_messages.push_back({true, plainLines(text)});
  print(m_err, text);
}

void Console::trace(const std::string& line) { print(m_err, line); }

void Console::jsonProgress(const std::string& line) {
  if (m_jsonProgress) m_out << line << '\n' << std::flush;
}

void Console::printJson(const std::string& line) { m_out << line << '\n' << std::flush; }

// Closes any open progress line first, so the message starts on its own line, then adds one LF
// only when the text lacks it.
void Console::print(std::ostream& stream, const std::string& text) {
  endProgress();
  std::string lines = plainLines(text);
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  stream << lines << std::flush;
}

void Console::progress(const std::string& line) {
  if (m_quiet || m_json) return;
  if (!m_terminal) {
    m_out << line << '\n' << std::flush;
    return;
  }
  // Blanks over whatever the longer previous line left.
  const size_t pad = m_progressLength > line.size() ? m_progressLength - line.size() : 0;
  m_out << '\r' << line << std::string(pad, ' ') << std::flush;
  // At least 1, so an empty progress line still counts as open and endProgress still ends it.
  m_progressLength = std::max<size_t>(line.size(), 1);
}

void Console::endProgress() {
  if (m_progressLength == 0) return;
  m_out << '\n' << std::flush;
  m_progressLength = 0;
}
