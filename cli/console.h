#pragma once

#include <ostream>
#include <string>

// Where pylorn-cli writes: messages on standard output, warnings and errors on standard error,
// and a progress display that is one line rewritten in place on a terminal and plain lines
// otherwise. A message always starts on a line of its own, after any progress line.
class Console {
 public:
  // `terminal` says whether `out` is a terminal.
  Console(std::ostream& out, std::ostream& err, bool terminal);

  bool terminal() const { return m_terminal; }

  // A message as the wizard shows it in a box; its CR LF line ends become plain line ends.
  void info(const std::string& text);
  void warning(const std::string& text);

  // Shows `line` as the current progress: rewrites the progress line on a terminal, prints it
  // as a line of its own otherwise.
  void progress(const std::string& line);
  // Ends a progress line left open on a terminal.
  void endProgress();

  // `text` with CR LF (and a lone CR) turned into LF.
  static std::string plainLines(const std::string& text);

 private:
  void print(std::ostream& stream, const std::string& text);

  std::ostream& m_out;
  std::ostream& m_err;
  bool m_terminal;
  size_t m_progressLength = 0;  // length of the open progress line; 0 when none is open
};
