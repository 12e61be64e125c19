#include "platform/qt/helpviewer.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include "platform/files.h"
#include "platform/programfolder.h"

namespace {

// The help window, kept (hidden when closed) so a second request reuses it and its size.
QTextBrowser* helpWindow() {
  static QPointer<QTextBrowser> window;
  if (window.isNull()) {
    window = new QTextBrowser();
    window->setObjectName("pylornHelp");
    window->setWindowTitle(QString::fromLatin1(programBaseName()) + " Help");
    window->setOpenExternalLinks(true);
    window->resize(640, 560);
    // Released with the application rather than at static destruction, when Qt is already gone.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
  }
  return window;
}

}  // namespace

std::string helpFolder() {
  const std::string path = executablePath();
  return path.substr(0, path.rfind('/')) + "/help";
}

std::string helpTopicPath(const std::string& folder, const std::string& topic) {
  // Topics are file names of the help folder, never paths that could lead out of it.
  if (topic.empty() || topic.find('/') != std::string::npos || topic == "." || topic == "..") return {};
  const std::string path = folder + "/" + topic;
  return FileExists(path) ? path : std::string();
}

void showHelpFrom(const std::string& folder, const std::string& topic) {
  const std::string path = helpTopicPath(folder, topic);
  if (path.empty() || qApp == nullptr) return;
  QTextBrowser* window = helpWindow();
  window->setSearchPaths({QString::fromStdString(folder)});
  window->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  window->show();
  window->raise();
  window->activateWindow();
}

void ShowHelp(const std::string& topic) { showHelpFrom(helpFolder(), topic); }
