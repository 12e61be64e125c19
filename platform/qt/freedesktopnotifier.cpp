#include "platform/qt/freedesktopnotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "platform/programfolder.h"

namespace {

// The program's desktop entry: its icon and name in the notification.
constexpr const char* kDesktopEntry = "org.pylorn.Pylorn";

}  // namespace

void FreedesktopNotifier::notify(const std::string& summary, const std::string& body) {
  if (!m_bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
  call << QString::fromStdString(programBaseName()) << 0U << QString::fromLatin1(kDesktopEntry)
       << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList() << hints << -1;
  // Not awaited: a missing or hung service must not hold up the page that reports the result.
  m_bus.send(call);
}
