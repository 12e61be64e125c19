// The windows carry the launcher's icon and belong to its desktop entry.
#include "app/appidentity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace {

// Returns what follows "key=" on the first line that starts with it in the desktop entry under the
// source tree's dist folder, or an empty string when the file will not open or no line matches.
QString desktopEntryLine(const QString& key) {
  QFile entry(QStringLiteral(PYLORN_SOURCE_DIR "/dist/") + kDesktopEntryName + ".desktop");
  if (!entry.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : entry.readAll().split('\n')) {
    if (line.startsWith(key.toUtf8() + "=")) return QString::fromUtf8(line.mid(key.size() + 1));
  }
  return {};
}

TEST(AppIdentity, WindowsCarryTheLaunchersIcon) {
  // Runs before any check, since the desktop file name and the window icon are read back from the
  // application.
  setApplicationIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName(), kDesktopEntryName);
  EXPECT_EQ(desktopEntryLine("Icon"), kDesktopEntryName) << "the launcher shows the icon of the same name";
  EXPECT_EQ(desktopEntryLine("StartupWMClass"), "Pylorn") << "X11 desktops match the window by its class";
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(48, 48).isNull());
}

}  // namespace
