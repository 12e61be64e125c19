#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/appidentity.h"
#include "app/nightmode.h"
#include "app/signalstop.h"
#include "app/startoptions.h"
#include "app/wizardcontroller.h"
#include "diag/tracefile.h"
#include "engine/commport.h"
#include "engine/history.h"
#include "engine/journal.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "pages/firmwareimport.h"
#include "pages/window/hcerror.h"
#include "pages/window/step1.h"
#include "pages/window/step2.h"
#include "pages/window/step3.h"
#include "pages/window/step4.h"
#include "platform/files.h"
#include "platform/interrupts.h"
#include "platform/programfolder.h"
#include "platform/qt/eventloop.h"
#include "platform/qt/freedesktopnotifier.h"
#include "platform/qt/interruptwatch.h"
#include "platform/qt/logindinhibitor.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "platform/recordingport.h"
#include "platform/version.h"
#include "platform/window/helpviewer.h"
#include "platform/window/qtprompter.h"
#include "settings/appstartup.h"
#include "webupdate/window/webupdatewindow.h"
#include "wizard/window/wizardwindow.h"

namespace {

// The firmware file given on the command line (or by the desktop's "Open with"), as a full path
// (start-up changes the current folder), found as pylorn-cli finds one. Empty when none was given.
std::string firmwareArgument(const QStringList& arguments) {
  if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) return {};
  return firmwareFileMeant(QFile::encodeName(arguments.at(1)).toStdString(), programFolder());
}

// A notice on standard error, where a desktop session keeps a program's output, with the
// program's name and the line ends of a terminal.
void tellOnStandardError(const std::string& text) {
  std::string lines = text;
  std::erase(lines, '\r');
  std::fprintf(stderr, "%s: %s\n", programBaseName(), lines.c_str());
}

}  // namespace

// Main: the controller shows the wizard on page 1 (the trace file is created in the folder
// current at launch), then start-up moves to the program's folder and reads the settings. The
// program then lives on user-interface events until the frame's close sequence ends it.
int main(int argc, char** argv) {
  // Answered without a display: the self-update runs a new copy with --version to check it.
  switch (startActionFor(std::vector<std::string>(argv + 1, argv + argc))) {
    case StartAction::PrintHelp:
      std::printf("%s", windowUsageText().c_str());
      return 0;
    case StartAction::PrintVersion:
      std::printf("%s\n", versionLine().c_str());
      return 0;
    case StartAction::OpenWindow:
      break;
  }
  failWritesPastTheSizeLimit();
  useQtEventLoop();
  QApplication app(argc, argv);
  // From here a shutdown or a closed session (SIGTERM, SIGHUP) or Ctrl+C is recorded, and taken
  // once the window can end cleanly (SignalStop below).
  armInterrupts();
  setApplicationIdentity();
  const std::string firmwareFile = firmwareArgument(QApplication::arguments());
  QtPrompter prompter(programBaseName());
  TraceFile trace;

  // The one serial link to the hand control; the pages reach it through the state.
  QtHost host;
  QtSerialPort serial;
  RecordingPort port(serial);  // records the line when the settings' RECORD asks for it
  HandControlLink link(port, host);
  link.setInstructionsWindow([] { frmHCerror::showModal(); });
  ProgramState state(link, prompter);
  state.folder = programFolder();
  LogindInhibitor sleepInhibitor(QDBusConnection::systemBus());
  state.sleepInhibitor = &sleepInhibitor;
  FreedesktopNotifier notifier(QDBusConnection::sessionBus());
  state.notifier = &notifier;
  state.trace = &trace;

  // The web updates window of the firmware page. After a program update has started the program
  // ends at once: no settings saved, no port closed, nothing else run.
  const auto endAtOnce = [] {
    std::fflush(nullptr);
    std::_Exit(0);
  };
  const Step3::WebUpdateWindow webUpdate = [&state, &host, &prompter, &trace, endAtOnce] {
    WebUpdateContext context{state.settings, state.versions, host, prompter, trace};
    return openWebUpdateWindow(QApplication::activeWindow(), std::move(context), endAtOnce);
  };

  // Day or night look, kept in the settings; the welcome page's box and Ctrl+Shift+N switch it.
  NightMode night(state.settings);

  // The wizard's pages in order, one line each.
  const std::vector<PageRegistration> pages = {
      {"One",
       [&night](IWizardController& controller) {
         return std::make_unique<Step1>(controller, &night.nightSwitch());
       }},
      {"Two", [&state](IWizardController& controller) { return std::make_unique<Step2>(controller, state); }},
      {"Three", [&](IWizardController& c) { return std::make_unique<Step3>(c, state, prompter, webUpdate); }},
      {"Four",
       [&state](IWizardController& controller) { return std::make_unique<Step4>(controller, state); }},
  };

  ControllerServices services;
  services.showHelp = ShowHelp;
  bool shutDown = false;
  const auto appShutdown = [&state, &trace, &shutDown] {
    if (std::exchange(shutDown, true)) return;
    AppShutdown(state.settings, trace, [&state] { CloseCommPort(state); });
  };
  services.appShutdown = appShutdown;
  CWizardController gController(state, prompter, trace, pages, std::move(services));
  // The desktop session ending quits without closing the window first.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, appShutdown);

  AppStartup(state.settings, state.versions, trace);
  // A shutdown or a closed session and Ctrl+C end the program cleanly, an operation on the flash
  // first stopping at its next safe point. Not before the settings are read: ending saves them.
  SignalStop::Services stopServices;
  stopServices.tell = tellOnStandardError;
  stopServices.stopAsking = [&prompter] {
    prompter.stopAsking([](const Prompt& prompt) { tellOnStandardError(prompt.text); });
  };
  stopServices.end = [&appShutdown, &trace] {
    appShutdown();
    trace.CloseDebugLog();
    QCoreApplication::exit(0);
  };
  SignalStop signalStop(gController, state.flags, std::move(stopServices));
  InterruptWatch interrupts;
  interrupts.setHandler([&signalStop](int signal) { signalStop.onSignal(signal); });
  interrupts.takePending();  // one that came while the program was starting

  if (const std::string& recording = state.settings.gRecordFile; !recording.empty() && !port.start(recording))
    prompter.ask(
        {PromptKind::RecordingNotWritten, "Cannot write the line recording " + recording, {recording}},
        PromptIcon::Exclamation);
  static_cast<void>(repairHistory(state.folder));  // a history that cannot be mended is told when written
  if (const std::string unfinished = takeUnfinishedOperation(state.folder); !unfinished.empty())
    prompter.ask({PromptKind::UnfinishedOperation, unfinished}, PromptIcon::Exclamation);
  night.startUp(gController.window());
  // The firmware page selects it when it is entered.
  if (!firmwareFile.empty())
    state.gFirmwareFile = bringFirmwareIntoFolder(firmwareFile, state.folder, prompter);
  // A signal taken during the start-up's questions has ended the program already.
  if (signalStop.ended()) return 0;
  return app.exec();
}
