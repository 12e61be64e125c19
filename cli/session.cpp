/*
 * Builds the state of one pylorn-cli run. The member initialisers chain the poll-based line wait
 * into the termios port, the recorder around it and the link over that. The constructor body then
 * points the program state at the folder, sleep inhibitor and trace, and runs start-up. After
 * start-up it may start the line recording, mends the history and asks about an operation left
 * unfinished.
 */
#include "cli/session.h"

#include "cli/cliwording.h"
#include "cli/console.h"
#include "engine/history.h"
#include "engine/journal.h"
#include "pages/pagetexts.h"
#include "platform/interrupts.h"
#include "platform/programfolder.h"
#include "platform/qt/serialportlist.h"
#include "settings/appstartup.h"

CliSession::CliSession(Console& console, std::string folder, const std::string& recordFile)
    : console(console),
      folder(std::move(folder)),
      lineWait(interruptWakeFd(), [this] { host.processEvents(); }),
      serial(lineWait, [](const std::string& name) { return resolveComName(name, programFolder()); }),
      port(serial),
      prompter(console, programBaseName()),
      link(port, host),
      sleepInhibitor(QDBusConnection::systemBus()),
      state(link, prompter) {
  state.folder = this->folder;
  state.sleepInhibitor = &sleepInhibitor;
  state.trace = &trace;
  link.setInstructionsWindow([this] {
    this->console.warning(
        cliWording(std::string(PageTexts::kInstructionsCaption) + "\r\n\r\n" + PageTexts::kInstructionsText));
  });
  // The echo is set before AppStartup so that under --verbose the settings loader's own trace
  // lines are shown too.
  if (this->console.verbose()) trace.setEcho([this](const std::string& line) { this->console.trace(line); });
  AppStartup(state.settings, state.versions, trace, this->folder);
  // An explicit record file wins; otherwise gRecordFile applies, which is known only because
  // AppStartup has just read the settings.
  const std::string recording = recordFile.empty() ? state.settings.gRecordFile : recordFile;
  if (!recording.empty() && !port.start(recording))
    this->console.warning("pylorn-cli: cannot write the line recording " + recording);
  static_cast<void>(repairHistory(this->folder));  // a history that cannot be mended is told when written
  // The unfinished operation is taken from the folder and asked about once, at start-up, before
  // any command runs.
  if (const std::string unfinished = takeUnfinishedOperation(this->folder); !unfinished.empty())
    prompter.ask({PromptKind::UnfinishedOperation, unfinished}, PromptIcon::Exclamation);
}
