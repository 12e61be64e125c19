#include "platform/qt/helpviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBrowser>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/programfolder.h"

namespace {

const std::string kInstalledHelp = std::string(PYLORN_BIN_DIR) + "/help";

QTextBrowser* findHelpWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "pylornHelp") return qobject_cast<QTextBrowser*>(widget);
  return nullptr;
}

TEST(HelpViewer, FindsEveryInstalledTopic) {
  for (const std::string topic : {"Step1.htm", "Step2.htm", "Step3.htm", "Step4.htm", "WebUpdates.htm"})
    EXPECT_EQ(helpTopicPath(kInstalledHelp, topic), kInstalledHelp + "/" + topic) << topic;
}

TEST(HelpViewer, RefusesMissingTopicsAndPaths) {
  const std::vector<std::string> topics = {"Step9.htm", "", ".", "..", "../help/Step1.htm", "/etc/passwd"};
  for (const std::string& topic : topics) EXPECT_EQ(helpTopicPath(kInstalledHelp, topic), "") << topic;
  EXPECT_EQ(helpTopicPath("/nonexistent/help", "Step1.htm"), "");
}

TEST(HelpViewer, HelpFolderIsBesideTheExecutable) {
  const std::string executable = executablePath();
  EXPECT_EQ(helpFolder(), executable.substr(0, executable.rfind('/')) + "/help");
}

TEST(HelpViewer, MissingTopicOpensNothingAndTopicsShareOneWindow) {
  // The test program has no help folder beside it, and a missing topic is silently ignored.
  ShowHelp("Step1.htm");
  showHelpFrom(kInstalledHelp, "NoSuchTopic.htm");
  showHelpFrom("/nonexistent/help", "Step1.htm");
  EXPECT_EQ(findHelpWindow(), nullptr);

  showHelpFrom(kInstalledHelp, "Step3.htm");
  QTextBrowser* window = findHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->source().toLocalFile().endsWith("/Step3.htm"));
  EXPECT_FALSE(window->toPlainText().isEmpty());

  window->close();
  showHelpFrom(kInstalledHelp, "WebUpdates.htm");
  EXPECT_EQ(findHelpWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->source().toLocalFile().endsWith("/WebUpdates.htm"));

  // A missing topic leaves the window as it was.
  showHelpFrom(kInstalledHelp, "Gone.htm");
  EXPECT_TRUE(window->source().toLocalFile().endsWith("/WebUpdates.htm"));
}

}  // namespace
