#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/wizardcontroller.h"
#include "diag/tracefile.h"
#include "engine/commport.h"
#include "engine/history.h"
#include "engine/journal.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "pages/window/hcerror.h"
#include "pages/window/step1.h"
#include "pages/window/step2.h"
#include "pages/window/step3.h"
#include "pages/window/step4.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "platform/version.h"
#include "platform/window/helpviewer.h"
#include "platform/window/qtprompter.h"
#include "settings/appstartup.h"
#include "webupdate/window/webupdatewindow.h"

// Main: the controller shows the wizard on page 1 (the trace file is created in the folder
// current at launch), then start-up moves to the program's folder and reads the settings. The
// program then lives on user-interface events until the frame's close sequence ends it.
int main(int argc, char** argv) {
  // Answered without a display: the self-update runs a new copy this way to check it.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("%s\n", versionLine().c_str());
    return 0;
  }
  failWritesPastTheSizeLimit();
  QApplication app(argc, argv);
  QtPrompter prompter(programBaseName());
  TraceFile trace;

  // The one serial link to the hand control; the pages reach it through the state.
  QtHost host;
  QtSerialPort port;
  HandControlLink link(port, host, prompter);
  link.setInstructionsWindow([] { frmHCerror::showModal(); });
  ProgramState state(link);
  state.folder = programFolder();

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

  // The wizard's pages in order, one line each.
  const std::vector<PageRegistration> pages = {
      {"One", [](IWizardController& controller) { return std::make_unique<Step1>(controller); }},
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
  static_cast<void>(repairHistory(state.folder));  // a history that cannot be mended is told when written
  if (const std::string unfinished = takeUnfinishedOperation(state.folder); !unfinished.empty())
    prompter.ask(unfinished, PromptIcon::Exclamation);
  return app.exec();
}
