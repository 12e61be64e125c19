/*
 * Tests the help viewer: turning a topic name into a file in an installed help folder, the wording
 * of those topics, and the single help window that showHelpFrom opens. The window is found among
 * the top-level widgets by its object name "pylornHelp", and the topic it shows is read from its
 * QTextBrowser's source. The window outlives each close and each test, and is reused by later
 * calls. The first test that shows help therefore expects no window yet, and the modal test works
 * on the same window.
 */
#include "platform/window/helpviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/programfolder.h"

namespace {

// PYLORN_BIN_DIR comes from the build; the installed topics are read from its help folder.
const std::string kInstalledHelp = std::string(PYLORN_BIN_DIR) + "/help";

// topLevelWidgets includes hidden windows, so a closed help window is still found; this is how
// reuse of the same window is checked.
QWidget* findHelpWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "pylornHelp") return widget;
  return nullptr;
}
QTextBrowser* browserOf(QWidget* window) { return window->findChild<QTextBrowser*>(); }

TEST(HelpViewer, FindsEveryInstalledTopic) {
  // For an existing topic the result is the folder, "/" and the topic.
  for (const std::string topic : {"Step1.htm", "Step2.htm", "Step3.htm", "Step4.htm", "WebUpdates.htm"})
    EXPECT_EQ(helpTopicPath(kInstalledHelp, topic), kInstalledHelp + "/" + topic) << topic;
}

// The topics name the buttons and questions the program really shows.
TEST(HelpViewer, TopicsDescribeWhatTheProgramShows) {
  struct Row {
    const char* topic;
    const char* says;
    const char* neverSays;
  };
  // Each row pairs a text the topic must contain with a wording it must not contain.
  const Row rows[] = {
      {"Step1.htm", "<b>Exit</b> or <b>Escape</b>", "<b>Cancel</b> or <b>Escape</b>"},
      {"Step4.htm", "answer <b>Yes</b> to send", "answer Retry"},
      {"Step4.htm", "about twice as long as programming", "about as\n    long as programming"},
  };
  for (const Row& row : rows) {
    std::ifstream file(kInstalledHelp + "/" + row.topic);
    // The whole file is read; a missing topic reads as empty, so its "says" check fails.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(row.says), std::string::npos) << row.topic << ": " << row.says;
    EXPECT_EQ(text.find(row.neverSays), std::string::npos) << row.topic << ": " << row.neverSays;
  }
}

TEST(HelpViewer, RefusesMissingTopicsAndPaths) {
  // An unknown name, empty and dot names, a path through ".." and an absolute path all return "",
  // so no topic resolves outside the help folder.
  const std::vector<std::string> topics = {"Step9.htm", "", ".", "..", "../help/Step1.htm", "/etc/passwd"};
  for (const std::string& topic : topics) EXPECT_EQ(helpTopicPath(kInstalledHelp, topic), "") << topic;
  EXPECT_EQ(helpTopicPath("/nonexistent/help", "Step1.htm"), "");
}

TEST(HelpViewer, HelpFolderIsBesideTheExecutable) {
  const std::string executable = executablePath();
  // The help folder is everything up to the executable path's last '/', followed by "/help".
  EXPECT_EQ(helpFolder(), executable.substr(0, executable.rfind('/')) + "/help");
}

TEST(HelpViewer, MissingTopicOpensNothingAndTopicsShareOneWindow) {
  // The test program has no help folder beside it, and a missing topic is silently ignored.
  ShowHelp("Step1.htm");
  showHelpFrom(kInstalledHelp, "NoSuchTopic.htm");
  showHelpFrom("/nonexistent/help", "Step1.htm");
  // None of the three calls above opened a window.
  EXPECT_EQ(findHelpWindow(), nullptr);

  showHelpFrom(kInstalledHelp, "Step3.htm");
  QWidget* window = findHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(browserOf(window)->source().toLocalFile().endsWith("/Step3.htm"));
  EXPECT_FALSE(browserOf(window)->toPlainText().isEmpty());

  // close hides the window; the next showHelpFrom shows the same widget again with the new topic.
  window->close();
  showHelpFrom(kInstalledHelp, "WebUpdates.htm");
  EXPECT_EQ(findHelpWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(browserOf(window)->source().toLocalFile().endsWith("/WebUpdates.htm"));

  // A missing topic leaves the window as it was.
  showHelpFrom(kInstalledHelp, "Gone.htm");
  EXPECT_TRUE(browserOf(window)->source().toLocalFile().endsWith("/WebUpdates.htm"));
  window->close();
}

// Help asked for from a modal window (the web updates window) can be read and closed: it is
// not blocked by that window, and Escape or its Close button closes it.
TEST(HelpViewer, HelpFromAModalWindowIsUsableAndCloses) {
  // An application-modal dialog blocks input to the other windows, so help opened now must become
  // modal itself to be usable.
  QDialog modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  showHelpFrom(kInstalledHelp, "WebUpdates.htm");
  QWidget* window = findHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), window) << "above the modal window, not blocked by it";

  // Escape is sent to the inner browser, not the window, as a key press reaches it in use.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(browserOf(window), &escape);
  EXPECT_FALSE(window->isVisible()) << "Escape closes it";
  EXPECT_EQ(QApplication::activeModalWidget(), &modal);

  showHelpFrom(kInstalledHelp, "WebUpdates.htm");
  QPushButton* close = nullptr;
  // The Close button is found by its text; if several matched, the last one would be used.
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->text() == "Close") close = button;
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_FALSE(window->isVisible());
  modal.close();

  showHelpFrom(kInstalledHelp, "Step1.htm");
  // Once the modal dialog is gone, help opens as an ordinary window again, so its modality follows
  // whether a modal window is active when help is shown.
  EXPECT_EQ(window->windowModality(), Qt::NonModal) << "an ordinary window again";
  window->close();
}

}  // namespace
