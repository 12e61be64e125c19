#include "webupdate/webupdatesession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "diag/tracefile.h"
#include "firmwarefolder/firmwarefolder.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/progressview.h"
#include "platform/prompter.h"
#include "settings/appstartup.h"
#include "webupdate/firmwarefiles.h"
#include "webupdate/programupdate.h"
#include "webupdate/updatescript.h"

namespace {

std::string_view asText(const std::vector<uint8_t>& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

WebUpdateSession::WebUpdateSession(WebUpdateContext context, ProgressView& view)
    : m_context(std::move(context)), m_view(view) {}

HTTPClass& WebUpdateSession::newClient() {
  HTTP = std::make_unique<HTTPClass>(m_context.host, m_context.trace, m_context.environment.timeouts);
  HTTP->Progress = [this](int32_t received) { HTTP_Progress(received); };
  return *HTTP;
}

bool WebUpdateSession::tellHttpProblem() {
  const HttpProblem problem = HTTP->LastProblem();
  if (problem == HttpProblem::None) return false;
  m_context.host.processEvents();  // the window repaints before the message covers it
  m_context.prompter.ask({PromptKind::DownloadSiteProblem, HttpProblemMessage(problem)},
                         PromptIcon::Exclamation);
  return true;
}

void WebUpdateSession::tellFileProblem(const std::string& path, const std::string& consequence) {
  m_context.prompter.ask({PromptKind::FileNotSaved, couldNotSave(path, m_lastWrite) + consequence, {path}},
                         PromptIcon::Exclamation);
}

// Writes `content` to `path` whole or not at all; a failure is told and kept in m_lastWrite.
bool WebUpdateSession::save(const std::string& path, std::string_view content,
                            const std::string& consequence) {
  m_lastWrite = writeFileAtomically(path, content);
  if (!m_lastWrite) tellFileProblem(path, consequence);
  return m_lastWrite.ok();
}

bool WebUpdateSession::openClient() {
  const AppSettings& s = m_context.settings;
  return HTTP->OpenHTTP(s.DomainName, 80, s.DomainUser, s.DomainPassword);
}

std::string WebUpdateSession::sizeRefused(const std::string& file, int64_t sent, int64_t expected,
                                          size_t limit) {
  const std::string start = file + " was not downloaded: the server sends ";
  if (expected > 0)
    return start + std::to_string(sent) + " bytes, and the list of updates gives " +
           std::to_string(expected) + ".";
  const std::string size =
      sent > static_cast<int64_t>(limit) ? std::to_string(sent) : "more than " + std::to_string(limit);
  return start + size + " bytes, more than the " + std::to_string(limit) +
         " accepted for a file whose size the list of updates does not give.";
}

// Every file the catalogue names lies in the catalogue's server folder. A file whose size the
// catalogue gives must arrive with exactly that size; empty when it did not, and the user is
// told both sizes.
std::vector<uint8_t> WebUpdateSession::fetch(const std::string& file, int32_t expectedSize, size_t limit) {
  m_expectedSize = expectedSize;
  HTTP->setBodyLimit(expectedSize > 0 ? static_cast<size_t>(expectedSize) : limit);
  std::vector<uint8_t> data =
      HTTP->SendRequestBinary(m_context.settings.DomainPath + "/" + file, "GET", "", true);
  m_lastFailure = HTTP->LastFailure();
  if (tellHttpProblem()) return {};
  const bool wrongSize = expectedSize > 0 && HTTP->LastResponseComplete() &&
                         HTTP->LastBodySize() != static_cast<int64_t>(expectedSize);
  if (HTTP->LastTooLarge() || wrongSize) {
    m_lastFailure = sizeRefused(file, HTTP->LastBodySize(), expectedSize, limit);
    m_context.prompter.ask({PromptKind::DownloadRefused, m_lastFailure, {file}}, PromptIcon::Exclamation);
    data.clear();
  }
  return data;
}

bool WebUpdateSession::download(const ProgramFileEntry& file, const std::string& temporary) {
  const WebUpdateEnvironment& env = m_context.environment;
  const std::vector<uint8_t> data = fetch(file.Name, file.Size, kProgramLimit);
  if (data.empty() || !save(temporary, asText(data), " The program was not updated.")) return false;
  if (!isProgramExecutable(file.Name, env.ownName)) {
    // The file carries the catalogue's date, so it is not offered again.
    Touch(temporary, file.Stamp);
    return true;
  }
  return makeExecutable(temporary) && provesItself(temporary, file.Stamp);
}

// The new executable must run and say it is the version the catalogue offered before it may
// replace the program: a broken or mislabelled download would leave the user with no program.
bool WebUpdateSession::provesItself(const std::string& executable, const std::string& stamp) const {
  std::string output;
  if (!runForOutput({executable, "--version"}, kVersionCheckMs, output)) return false;
  const std::string expected = std::string(kProductName) + " ";
  if (output.rfind(expected, 0) != 0) return false;
  const ProgramVersion said = stampVersion(output.substr(expected.size()));
  const ProgramVersion offered = stampVersion(stamp);
  return said.major == offered.major && said.minor == offered.minor && said.revision == offered.revision;
}

bool WebUpdateSession::loadFiles() {
  const std::string& folder = m_context.environment.folder;
  newClient();
  m_expectedSize = 0;  // the catalogue's size is not known
  m_stopped = false;
  m_lastWrite = {};
  const std::string versionFile = versionFileName(folder);
  CatalogueLoad load;
  std::optional<Catalogue> catalogue =
      LoadCatalogue(*HTTP, m_context.settings, m_context.versions, versionFile, load);
  m_lastWrite = load.saved;
  if (!m_lastWrite) tellFileProblem(versionFile, " The old version table is kept.");
  // A request the user stopped needs no message: the window is closing.
  if (!load.refused.empty()) {
    m_context.prompter.ask({PromptKind::NotACatalogue, notACatalogue(load.refused)}, PromptIcon::Exclamation);
  } else if (!catalogue && !m_stopped && !tellHttpProblem()) {
    m_context.prompter.ask({PromptKind::CatalogueIncomplete, catalogueIncomplete(HTTP->LastFailure())},
                           PromptIcon::Exclamation);
  }
  HTTP.reset();
  m_files.clear();
  m_programs.clear();
  m_skipped.clear();
  if (catalogue) {
    refuseOwnFiles(*catalogue, folder);
    m_files = std::move(catalogue->webFiles);
    m_programs = std::move(catalogue->programFiles);
    m_skipped = std::move(catalogue->skipped);
    for (const std::string& line : m_skipped) m_context.trace.DebugLog(skippedLineText(line));
  }
  ScanLocalFiles(m_files, folder);
  SortFileEntries(m_files);
  return catalogue.has_value();
}

bool WebUpdateSession::Download(size_t index) {
  if (index >= m_files.size()) return false;
  const std::string& folder = m_context.environment.folder;
  // A copy: events run while the file arrives, and the list may change under a reference.
  const WebFileEntry entry = m_files[index];
  m_lastWrite = {};
  newClient();
  bool done = false;
  if (openClient()) {
    const std::string file = entry.Name + "." + entry.Ext;
    const std::vector<uint8_t> data = fetch(file, entry.Size, kFileLimit);
    // The old file stays as it was unless the new one arrived whole and was written whole.
    const std::string path = folder + "/" + file;
    const std::string description = folder + "/" + entry.Name + ".txt";
    const bool hadFile = FileExists(path);
    if (!data.empty() && save(path, asText(data), "")) {
      Touch(path, entry.Date);
      // A firmware file without its description is no whole download: a new one goes again.
      done = save(description, entry.Description, hadFile ? "" : " The download was removed again.");
      if (done)
        Touch(description, entry.Date);
      else if (!hadFile)
        std::remove(path.c_str());
    }
  }
  HTTP.reset();
  if (done) markLocal(entry.Name, entry.Ext);
  return done;
}

void WebUpdateSession::markLocal(const std::string& name, const std::string& ext) {
  for (WebFileEntry& entry : m_files) {
    if (entry.Name == name && entry.Ext == ext) entry.Local = true;
  }
}

WebUpdateSession::RemoveResult WebUpdateSession::Remove(size_t index) {
  if (index >= m_files.size()) return RemoveResult::Kept;
  WebFileEntry& entry = m_files[index];
  // The files are named above the question: the selected row may not be the one the user means.
  std::string names;
  for (const std::string& path : localFirmwareFiles(m_context.environment.folder, entry.Name))
    names += (names.empty() ? "" : ", ") + path.substr(path.rfind('/') + 1);
  const std::string question = names + "\r\n\r\n" + (entry.Online ? kRemoveQuestion : kRemoveOfflineQuestion);
  if (m_context.prompter.ask({PromptKind::RemoveFirmware, question, {names}}, PromptIcon::Question,
                             PromptButtons::YesNo) != PromptAnswer::Yes)
    return RemoveResult::Kept;
  if (!removeLocalFirmware(m_context.environment.folder, entry.Name)) return RemoveResult::Kept;
  entry.Local = false;
  if (entry.Online) return RemoveResult::Removed;
  m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
  return RemoveResult::EntryGone;
}

void WebUpdateSession::stop() {
  m_stopped = true;
  if (HTTP) HTTP->stop();
}

void WebUpdateSession::HTTP_Progress(int32_t received) {
  double fraction = 0;
  std::string caption;
  if (m_expectedSize != 0) {
    fraction = std::clamp(static_cast<double>(received) / m_expectedSize, 0.0, 1.0);
    // Halves go to the even neighbour: the default rounding of nearbyint.
    caption = std::to_string(static_cast<int>(std::nearbyint(fraction * 100))) + "%";
  }
  m_view.setProgressText(caption);
  m_view.setProgressFraction(fraction);
  // Asked at every kilobyte: on a fast line, a turn of the event loop for each would slow it.
  m_context.host.processEventsIfDue();
}

void WebUpdateSession::resetProgress() {
  m_expectedSize = 0;
  HTTP_Progress(0);
}

bool WebUpdateSession::CheckProgramUpdates() {
  const WebUpdateEnvironment& env = m_context.environment;
  return ::CheckProgramUpdates(m_programs, env.folder, env.version, env.ownName);
}

std::string WebUpdateSession::programUpdateOffer() const {
  return ::programUpdateOffer(m_programs, m_context.environment.ownName);
}

std::string WebUpdateSession::packageUpdateNotice() const {
  std::string version;
  for (const ProgramFileEntry& file : m_programs) {
    if (file.Update && isProgramExecutable(file.Name, m_context.environment.ownName)) version = file.Stamp;
  }
  return std::string("A newer version of this program is available") +
         (version.empty() ? std::string(".") : ": Pylorn " + version + ".") +
         "\r\n\r\nPylorn was installed as a package. Update it with your system's package manager, "
         "for example:\r\n    sudo apt install --only-upgrade pylorn";
}

bool WebUpdateSession::InstallProgramUpdates() {
  const WebUpdateEnvironment& env = m_context.environment;
  newClient();
  std::vector<std::string> downloaded;
  bool ok = true;
  for (const ProgramFileEntry& file : m_programs) {
    if (!file.Update) continue;
    m_context.host.processEvents();
    const std::string temporary = env.folder + "/" + file.TempName;
    downloaded.push_back(temporary);
    // Every marked file must arrive, or nothing is replaced.
    if (!openClient() || !download(file, temporary)) {
      ok = false;
      break;
    }
  }
  HTTP.reset();
  m_context.host.processEvents();
  if (!ok) {
    for (const std::string& path : downloaded) std::remove(path.c_str());
    return false;
  }

  m_view.setProgressText(kInstalling);
  m_context.host.processEvents();
  m_lastWrite = {};
  const std::string script = WriteUpdateScript(env.folder, env.ownName, m_programs, env.processId);
  if (script.empty()) return false;
  m_context.prompter.ask({PromptKind::Downloaded, kDownloaded}, PromptIcon::Information);
  // A script that does not run would leave the program ended and nothing updated.
  if (!env.start(scriptCommand(script), env.folder)) {
    std::remove(script.c_str());
    return false;
  }
  return true;
}
