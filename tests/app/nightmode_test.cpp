// The night look is kept in Pylorn.ini across restarts, under a key written only while it is on.
#include "app/nightmode.h"

#include <gtest/gtest.h>

#include <QShortcut>
#include <QWidget>
#include <filesystem>

#include "diag/tracefile.h"
#include "settings/appstartup.h"
#include "support/scratchfolder.h"

namespace {

// One run of the program as far as the look goes: start-up from `folder`, then `whileRunning`,
// then shutdown. The look goes with the program, as a process's look would.
void runProgram(const ScratchFolder& folder, const std::function<void(NightMode&, QWidget&)>& whileRunning) {
  const std::filesystem::path before = std::filesystem::current_path();
  AppSettings settings;
  VersionTable versions;
  TraceFile trace;
  AppStartup(settings, versions, trace, folder.folder().string());
  QWidget window;
  NightMode night(settings);
  night.startUp(window);
  whileRunning(night, window);
  AppShutdown(settings, trace, {}, folder.folder().string());
  applyNightLook(false);
  std::filesystem::current_path(before);
}

void pressTheNightKey(QWidget& window) {
  for (QShortcut* key : window.findChildren<QShortcut*>()) {
    if (key->key() == QKeySequence(QStringLiteral("Ctrl+Shift+N")) &&
        key->context() == Qt::ApplicationShortcut)
      emit key->activated();
  }
}

TEST(NightMode, SurvivesARestartAndLeavesTheSettingsFileAsBeforeWhenOff) {
  ScratchFolder folder("nightmode");
  const std::string ini = folder.path("Pylorn.ini");
  std::string dayFile;
  runProgram(folder,
             [](NightMode&, QWidget&) { EXPECT_FALSE(nightLookOn()) << "the documented look first"; });
  dayFile = readFileText(ini);
  EXPECT_EQ(dayFile.find("NIGHTMODE"), std::string::npos);

  runProgram(folder, [](NightMode& night, QWidget& window) {
    pressTheNightKey(window);
    EXPECT_TRUE(nightLookOn());
    EXPECT_TRUE(night.nightSwitch().isOn());
  });
  EXPECT_NE(readFileText(ini).find("NIGHTMODE"), std::string::npos) << readFileText(ini);

  runProgram(folder, [](NightMode& night, QWidget& window) {
    EXPECT_TRUE(nightLookOn()) << "still night after the restart";
    EXPECT_TRUE(night.nightSwitch().isOn());
    pressTheNightKey(window);
    EXPECT_FALSE(nightLookOn());
  });
  EXPECT_EQ(readFileText(ini), dayFile) << "back to day, the file is as it was";

  runProgram(folder, [](NightMode&, QWidget&) { EXPECT_FALSE(nightLookOn()); });
}

}  // namespace
