#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/programfolder.h"
#include "platform/version.h"
#include "settings/appsettings.h"
#include "settings/versiontable.h"
#include "webupdate/catalogue.h"
#include "webupdate/httpclass.h"

class Host;
class Prompter;
class ProgressView;
class TraceFile;

// Where the web updates work and what they know of the running program. The defaults describe
// this program; tests give a temporary folder, a version and a starter that records.
struct WebUpdateEnvironment {
  std::string folder = programFolder();
  std::string ownName = executableName();
  ProgramVersion version = programVersion();
  int processId = currentProcessId();
  HttpTimeouts timeouts = {};
  // The program was installed as a package: its files belong to the package manager.
  bool installed = !installedDataFolder().empty();
  // Starts the update script's command line without waiting; true once it runs.
  std::function<bool(const std::vector<std::string>& command, const std::string& folder)> start =
      startDetached;
};

// What the web updates work on: the program's settings and version table, and the seams.
struct WebUpdateContext {
  AppSettings& settings;
  VersionTable& versions;
  Host& host;
  Prompter& prompter;
  TraceFile& trace;
  WebUpdateEnvironment environment = {};
};

// The web updates window's state and work without widgets: the firmware files of catalogue and
// disk, the program's own files, downloads, removals and the program update. Progress goes to a
// ProgressView (the window's percentage label and bar, or a command line). Entries are numbered
// from 0 here; the window's grid row r shows entry r - 1.
class WebUpdateSession {
 public:
  static constexpr const char* kDownloadComplete = "Download Complete";
  // Shown instead of "Download Complete" when nothing usable arrived, so a failure never reads
  // as a success.
  static constexpr const char* kDownloadFailed = "Download Failed";
  static constexpr const char* kInstalling = "Installing Program ...";
  // Told when the catalogue did not arrive whole; `why` as HTTPClass::LastFailure() says it.
  static std::string catalogueIncomplete(const std::string& why) {
    return "The list of updates did not arrive whole (" + why +
           "), so nothing was changed.\r\n"
           "Try again later.";
  }
  // Told when a whole answer was no catalogue; `why` as catalogueProblem() says it.
  static std::string notACatalogue(const std::string& why) {
    return "The update site did not send the list of updates (" + why +
           "), so nothing was changed.\r\n"
           "A network that asks you to sign in first sends its own page: sign in, then try again.";
  }
  // The largest firmware file accepted when the catalogue gives no size.
  static constexpr size_t kFileLimit = 4 * 1024 * 1024;
  // The largest file of the program accepted when the catalogue gives no size: room for an
  // executable with its debugging information.
  static constexpr size_t kProgramLimit = 64 * 1024 * 1024;
  // Told when a file was refused for its size: the server `sent` bytes where the catalogue gives
  // `expected` (0: none given, and `limit` applied).
  static std::string sizeRefused(const std::string& file, int64_t sent, int64_t expected, size_t limit);
  // How a catalogue line that was not used is noted.
  static std::string skippedLineText(const std::string& skipped) {
    return "Skipped in the list of updates: " + skipped;
  }
  static constexpr const char* kUpdateError = "Error updating program!";
  static constexpr const char* kDownloaded =
      "Program downloaded successfully ...\r\n\r\nPress Ok to Run the New Version.";
  static constexpr const char* kRemoveQuestion =
      "Are you sure you want to Remove this file from your computer?";
  static constexpr const char* kRemoveOfflineQuestion =
      "Warning: This firmware is no longer available online.\r\n"
      "If you remove it, you will not be able re-download it.\r\n\r\n"
      "Are you sure you want to Remove this file from your computer?";

  // `view` shows the progress; context and view must outlive the session.
  WebUpdateSession(WebUpdateContext context, ProgressView& view);

  // Fetches the catalogue (refreshing and saving the version table when it lists releases),
  // adds the firmware files on disk and sorts the list. True when the catalogue arrived whole;
  // otherwise the user has been told why, the version table is untouched and the list holds the
  // files on disk only. Entries that would overwrite the program's own data are left out.
  bool loadFiles();

  const std::vector<WebFileEntry>& files() const { return m_files; }
  // The catalogue's lines that were not used, each with why (see Catalogue::skipped).
  const std::vector<std::string>& skippedLines() const { return m_skipped; }
  // Ends the request under way at once, without a message: the user closed the window.
  void stop();
  // How the last write into the program's folder ended; a failure has been told with the
  // file and its cause ("Could not save Pylorn.ver: the disk is full. ...").
  FileResult lastWrite() const { return m_lastWrite; }
  // Why the last file fetched from the server did not arrive whole, in words; "" when it did.
  const std::string& lastFailure() const { return m_lastFailure; }
  std::vector<ProgramFileEntry>& programFiles() { return m_programs; }
  const WebUpdateContext& context() const { return m_context; }

  // Downloads entry `index` and its description into the program's folder, both dated by the
  // catalogue. A file is only replaced once its download is complete. True when the entry is
  // now local; false when nothing arrived or it could not be written (the entry stays remote).
  bool Download(size_t index);

  enum class RemoveResult { Kept, Removed, EntryGone };
  // Asks before deleting entry `index`'s files, naming the file above the question. An entry no longer
  // offered online leaves the list (EntryGone); one still offered stays, now remote (Removed). Kept when the
  // user said No or the file had already gone.
  RemoveResult Remove(size_t index);

  // Shows `received` of the expected size as a percentage and bar (nothing while the size is
  // 0), then lets the interface process pending events.
  void HTTP_Progress(int32_t received);
  void setExpectedSize(int32_t size) { m_expectedSize = size; }
  // Expected size 0, and an empty label and bar.
  void resetProgress();

  // Marks the program's files that the catalogue has newer; true when there is any.
  bool CheckProgramUpdates();
  // The question offering the marked files.
  std::string programUpdateOffer() const;
  // What an installed program says instead of the offer: which version is out, and that the
  // package manager updates it.
  std::string packageUpdateNotice() const;
  // Downloads every marked file under its temporary name, checks that the new executable runs
  // and reports the offered version (`--version`, within kVersionCheckMs), writes the update
  // script, says so and starts the script. True when all of that worked: the program must then
  // end at once. False when any of it failed; the files downloaded for it are gone again and
  // nothing was replaced.
  bool InstallProgramUpdates();
  static constexpr int kVersionCheckMs = 10000;

 private:
  HTTPClass& newClient();
  bool openClient();
  std::vector<uint8_t> fetch(const std::string& file, int32_t expectedSize, size_t limit);
  // Tells the user when the last request could not reach the update site or was refused;
  // true when it did.
  bool tellHttpProblem();
  // One file of the program's update, to `temporary`; true when it arrived whole and, for the
  // executable, proved itself.
  bool download(const ProgramFileEntry& file, const std::string& temporary);
  bool provesItself(const std::string& executable, const std::string& stamp) const;
  void markLocal(const std::string& name, const std::string& ext);
  void tellFileProblem(const std::string& path, const std::string& consequence);
  bool save(const std::string& path, std::string_view content, const std::string& consequence);

  WebUpdateContext m_context;
  ProgressView& m_view;
  std::unique_ptr<HTTPClass> HTTP;  // the client of the current web operation
  int32_t m_expectedSize = 0;
  std::vector<WebFileEntry> m_files;
  std::vector<ProgramFileEntry> m_programs;
  std::vector<std::string> m_skipped;
  bool m_stopped = false;
  FileResult m_lastWrite;
  std::string m_lastFailure;
};
