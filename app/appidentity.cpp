/*
 * Gives the program its desktop identity: the desktop entry name, and a window icon from the theme
 * with built-in fallback images.
 */
#include "app/appidentity.h"

#include <QApplication>
#include <QIcon>

// Outside any namespace, as Qt's resource initialiser must be.
static void initIconResources() { Q_INIT_RESOURCE(icons); }

void setApplicationIdentity() {
  // The resources must be registered before the :/icons/ files are added.
  initIconResources();
  QIcon builtIn;
  for (const char* size : {"48", "256"})
    builtIn.addFile(QStringLiteral(":/icons/") + kDesktopEntryName + "-" + size + ".png");
  QGuiApplication::setDesktopFileName(kDesktopEntryName);
  QApplication::setWindowIcon(QIcon::fromTheme(kDesktopEntryName, builtIn));
}
