#pragma once

#include <ostream>
#include <string>
#include <vector>

// Where pylorn-cli writes: messages on standard output, warnings and errors on standard error,
// and a progress display that is one line rewritten in place on a terminal and plain lines
// otherwise. A message always starts on a line of its own, after any progress line.
// Quiet, it shows no progress. For --json, standard output carries only JSON: messages are kept
// for the result object (warnings still go to standard error as well), and progress is shown
// only as the JSON lines handed to jsonProgress.
class Console {
 public:
  struct Message {
    bool warning = false;
    std::string text;  // with plain line ends
  };

  // `terminal` says whether `out` is a terminal.
  Console(std::ostream& out, std::ostream& err, bool terminal);

  bool terminal() const { return m_terminal; }
  void setQuiet(bool quiet) { m_quiet = quiet; }
  bool quiet() const { return m_quiet; }
  // `progress`: the JSON progress lines are printed too.
  void setJson(bool json, bool progress) {
    m_json = json;
    m_jsonProgress = json && progress;
  }
  bool json() const { return m_json; }
  void setVerbose(bool verbose) { m_verbose = verbose; }
  bool verbose() const { return m_verbose; }

  // A message as the wizard shows it in a box; its CR LF line ends become plain line ends.
  void info(const std::string& text);
  void warning(const std::string& text);

  // Shows `line` as the current progress: rewrites the progress line on a terminal, prints it
  // as a line of its own otherwise.
  void progress(const std::string& line);
  // Ends a progress line left open on a terminal.
  void endProgress();
  // A progress object of --json-progress, printed as its own line when those are asked for.
  void jsonProgress(const std::string& line);
  // A line of JSON (the result object) on standard output.
  void printJson(const std::string& line);
  // A trace line, on standard error.
  void trace(const std::string& line);
  // The messages kept for the JSON result, in order.
  const std::vector<Message>& messages() const { return m_messages; }

  // `text` with CR LF (and a lone CR) turned into LF.
  static std::string plainLines(const std::string& text);

 private:
  void print(std::ostream& stream, const std::string& text);

  std::ostream& m_out;
  std::ostream& m_err;
  bool m_terminal;
  bool m_quiet = false;
  bool m_json = false;
  bool m_jsonProgress = false;
  bool m_verbose = false;
  std::vector<Message> m_messages;
  size_t m_progressLength = 0;  // length of the open progress line; 0 when none is open
};
