#include "platform/qt/logindinhibitor.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include "platform/programfolder.h"

namespace {

// The login manager holds off sleep as long as this descriptor (or any copy of it) stays open.
class LogindLock : public SleepLock {
 public:
  explicit LogindLock(const QDBusUnixFileDescriptor& descriptor) : m_descriptor(descriptor) {}

 private:
  QDBusUnixFileDescriptor m_descriptor;
};

// A hung login manager must not hold up the start of a run for long.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

SleepLockResult LogindInhibitor::holdAwake(const std::string& why) {
  SleepLockResult result;
  if (!m_bus.isConnected()) {
    result.problem = "no system bus (" + m_bus.lastError().message().toStdString() + ")";
    return result;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:idle") << QString::fromStdString(programBaseName())
       << QString::fromStdString(why) << QStringLiteral("block");
  const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    result.problem = reply.errorMessage().toStdString();
    if (result.problem.empty()) result.problem = reply.errorName().toStdString();
    return result;
  }
  const QList<QVariant> arguments = reply.arguments();
  const auto descriptor =
      arguments.isEmpty() ? QDBusUnixFileDescriptor() : arguments.first().value<QDBusUnixFileDescriptor>();
  if (!descriptor.isValid()) {
    result.problem = "the login manager handed out no lock";
    return result;
  }
  result.lock = std::make_unique<LogindLock>(descriptor);
  return result;
}
