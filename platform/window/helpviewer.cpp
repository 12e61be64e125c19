#include "platform/window/helpviewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/programfolder.h"

namespace {

// The help window: the topic, and a Close button; Escape closes it too.
class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    setObjectName("pylornHelp");
    setWindowTitle(QString::fromLatin1(programBaseName()) + " Help");
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addLayout(buttons);
    resize(640, 560);
  }

  QTextBrowser* browser() const { return m_browser; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void changeEvent(QEvent* event) override {
    // Links take their colour when the topic is read: between day and night it is read again.
    if (event->type() == QEvent::StyleChange && !m_browser->source().isEmpty()) m_browser->reload();
    QWidget::changeEvent(event);
  }

 private:
  QTextBrowser* m_browser;
};

// The help window, kept (hidden when closed) so a second request reuses it and its size.
HelpWindow* helpWindow() {
  static QPointer<HelpWindow> window;
  if (window.isNull()) {
    window = new HelpWindow();
    // Released with the application rather than at static destruction, when Qt is already gone.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
  }
  return window;
}

// Help asked for from a modal window (the web updates window) must not be blocked by it: it
// becomes modal itself above that window, and an ordinary window again afterwards.
void takeModalityFromTheActiveWindow(HelpWindow& window) {
  QWidget* modal = QApplication::activeModalWidget();
  const Qt::WindowModality wanted = modal && modal != &window ? Qt::ApplicationModal : Qt::NonModal;
  if (window.windowModality() == wanted) return;
  window.hide();  // modality takes effect when a window is shown
  window.setWindowModality(wanted);
}

}  // namespace

std::string helpFolder() {
  const std::string path = executablePath();
  const std::string beside = path.substr(0, path.rfind('/')) + "/help";
  const std::string installed = installedDataFolder();
  return installed.empty() ? beside : installed + "/help";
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
  HelpWindow* window = helpWindow();
  window->browser()->setSearchPaths({QString::fromStdString(folder)});
  window->browser()->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  takeModalityFromTheActiveWindow(*window);
  window->show();
  window->raise();
  window->activateWindow();
}

void ShowHelp(const std::string& topic) { showHelpFrom(helpFolder(), topic); }
