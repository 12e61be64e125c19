// The commands that talk to the update server: catalogue and download, on the web updates
// window's own work without its widgets.
#include <QJsonArray>
#include <algorithm>
#include <optional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/jsonoutput.h"
#include "cli/session.h"
#include "engine/progressmeter.h"
#include "platform/progressview.h"
#include "text/text.h"
#include "webupdate/webupdatesession.h"

namespace {

// A download's progress: "Downloading NAME.bin : 42%" with the speed, as the program's
// progress shows (one line rewritten on a terminal, a line per tenth otherwise).
class DownloadProgressView : public ProgressView {
 public:
  DownloadProgressView(Console& console, Host& clock) : m_console(console), m_clock(clock) {}

  // A size of zero or less becomes 0; m_lastTenth is reset to -1 so that the first fraction of
  // each download always prints.
  void start(const std::string& file, int32_t size) {
    m_file = file;
    m_size = size > 0 ? static_cast<uint64_t>(size) : 0;
    m_meter.start(m_clock.tickCount(), m_size);
    m_lastTenth = -1;
  }
  void setProgressText(const std::string& text) override { m_text = text; }
  void setProgressFraction(double fraction) override {
    // Nothing is shown until start() named a file and the session gave a text, so the catalogue
    // load stays silent.
    if (m_file.empty() || m_text.empty()) return;  // the catalogue, or a download of unknown size
    // The meter is fed bytes derived from the fraction: 0.42 of 1048576 gives 440401 bytes.
    m_meter.add(m_clock.tickCount(), static_cast<uint64_t>(fraction * static_cast<double>(m_size)));
    const int tenth = static_cast<int>(fraction * 10);
    // Off a terminal a line is printed only when the tenth changes: 0.42 and 0.49 both give tenth
    // 4, so the next line waits for 0.5. On a terminal every call rewrites the line.
    if (!m_console.terminal() && tenth == m_lastTenth) return;
    m_lastTenth = tenth;
    m_console.progress(formatProgressLine("Downloading " + m_file + " : " + m_text, m_meter.bytesPerSecond(),
                                          m_meter.remainingSeconds()));
  }
  void setCaption(const std::string&) override {}

 private:
  Console& m_console;
  Host& m_clock;
  std::string m_file;
  std::string m_text;
  uint64_t m_size = 0;
  int m_lastTenth = -1;
  ProgressMeter m_meter;
};

WebUpdateContext contextOf(CliSession& session) {
  WebUpdateContext context{session.state.settings, session.state.versions, session.host, session.prompter,
                           session.trace};
  context.environment.folder = session.folder;
  return context;
}

// Pads to at least `width` and never truncates: "Size" with width 7 becomes "Size   ".
std::string padded(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// The grid of the web updates window as text: Filename, Date, Size, Location.
void printFiles(Console& console, const std::vector<WebFileEntry>& files) {
  std::vector<std::vector<std::string>> rows = {{"Filename", "Date", "Size", "Location"}};
  for (const WebFileEntry& entry : files) {
    rows.push_back({entry.Name, entry.Date, std::to_string(entry.Size), entry.Local ? "Local" : "Remote"});
  }
  // The widths include the header row, so a column is never narrower than its title.
  std::vector<size_t> widths(4, 0);
  for (const auto& row : rows) {
    for (size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max(widths[column], row[column].size());
  }
  for (const auto& row : rows) {
    std::string line;
    // The last column is left unpadded, so lines carry no trailing spaces.
    for (size_t column = 0; column + 1 < row.size(); ++column)
      line += padded(row[column], widths[column]) + "  ";
    console.info(line + row.back());
  }
}

// The entry the user means by `name`: its Name, with or without ".bin", the exact letters first.
std::optional<size_t> findEntry(const std::vector<WebFileEntry>& files, std::string name) {
  // ".bin" is stripped in any letter case, but only when a name remains: "GT-410.BIN" becomes
  // "GT-410", while ".bin" alone is kept. In each pass the first entry in catalogue order wins.
  if (name.size() > 4 && endsWithIgnoringCase(name, ".bin")) name.resize(name.size() - 4);
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].Name == name) return i;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (sameIgnoringCase(files[i].Name, name)) return i;
  }
  return {};
}

// Names each catalogue entry left out, and why.
void tellSkipped(Console& console, const WebUpdateSession& web) {
  for (const std::string& line : web.skippedLines()) console.info(WebUpdateSession::skippedLineText(line));
}

}  // namespace

// The grid, the skipped entries and the JSON result are produced even when the server was not
// reached. The exit code then checks the server first and the local write second.
int runCatalogue(CliSession& session) {
  DownloadProgressView view(session.console, session.host);
  WebUpdateSession web(contextOf(session), view);
  const bool reached = web.loadFiles();
  printFiles(session.console, web.files());
  tellSkipped(session.console, web);
  QJsonArray files;
  for (const WebFileEntry& entry : web.files()) files.append(catalogueEntryJson(entry));
  session.result.insert("reached", reached);
  session.result.insert("files", files);
  if (!reached) return kExitNoServer;
  return web.lastWrite() ? kExitSuccess : kExitLocalFile;
}

// Exits in order: server unreachable, local write failed, name unknown or not online (bad input),
// already local (success with nothing downloaded). Only after these does the download run.
int runDownload(CliSession& session, const std::string& name) {
  DownloadProgressView view(session.console, session.host);
  WebUpdateSession web(contextOf(session), view);
  if (!web.loadFiles()) return kExitNoServer;
  tellSkipped(session.console, web);
  if (!web.lastWrite()) return kExitLocalFile;
  const std::optional<size_t> index = findEntry(web.files(), name);
  if (!index || !web.files()[*index].Online) {
    session.console.warning("pylorn-cli: the update server offers no firmware named " + name + ".");
    return kExitBadInput;
  }
  const WebFileEntry& entry = web.files()[*index];
  // The file name shown is built from the entry's Name and Ext, not from what the user typed.
  const std::string file = entry.Name + "." + entry.Ext;
  if (entry.Local) {
    session.console.info(file + " is already in the program's folder.");
    return kExitSuccess;
  }
  view.start(file, entry.Size);
  const bool done = web.Download(*index);
  // The progress line is closed before any further message, so a warning does not land on the
  // rewritten line.
  session.console.endProgress();
  // A failed local write has already been reported by the session and gets its own exit code; any
  // other failure counts as the server's.
  if (!done && !web.lastWrite()) return kExitLocalFile;  // the cause has been told
  if (!done) {
    const std::string& why = web.lastFailure();
    session.console.warning("pylorn-cli: " + file + " could not be downloaded" +
                            (why.empty() ? "" : " (" + why + ")") + ".");
    return kExitNoServer;
  }
  session.console.info(WebUpdateSession::kDownloadComplete);
  return kExitSuccess;
}
