// Desktop notifications through the notification service's D-Bus interface, against a
// stand-in service on a private bus.
#include "platform/qt/freedesktopnotifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "support/fakedesktop.h"

namespace {

// The fake desktop records each notification call as one event line, in the form shown. The body
// with a line break goes through FakeDesktop::escaped, so it matches however the fake records
// control characters.
TEST(FreedesktopNotifier, SendsTheSummaryAndBodyAsTheProgram) {
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.start());
  // Each connection gets its own name, because Qt hands back an existing connection when a name is
  // used again in the same process.
  FreedesktopNotifier notifier(QDBusConnection::connectToBus(QString::fromStdString(desktop.address()),
                                                             QStringLiteral("notifier-sends")));

  notifier.notify("Pylorn", "Programmed and checked at 21:14.");
  notifier.notify("Pylorn", "Programmed at 21:14, but 1 block differs: program it again.\r\nSecond line");

  EXPECT_TRUE(desktop.waitForEvent("notify Pylorn|Pylorn|Programmed and checked at 21:14."));
  EXPECT_TRUE(desktop.waitForEvent(
      "notify Pylorn|Pylorn|" +
      FakeDesktop::escaped("Programmed at 21:14, but 1 block differs: program it again.\r\nSecond line")));
}

TEST(FreedesktopNotifier, NothingHappensWhereNoServiceAnswers) {
  FakeDesktop desktop;
  // Started so that the login manager answers on the bus but no notification service does, as the
  // check below relies on.
  ASSERT_TRUE(desktop.start({true, false, false}));
  FreedesktopNotifier notifier(QDBusConnection::connectToBus(QString::fromStdString(desktop.address()),
                                                             QStringLiteral("notifier-no-service")));
  notifier.notify("Pylorn", "Checked at 21:14: the same as the file.");
  // The login manager on the same bus still answers: the bus outlived the unanswered call.
  ASSERT_TRUE(QDBusConnection(QStringLiteral("notifier-no-service")).isConnected());
  EXPECT_TRUE(desktop.events().empty());

  // A bus address that cannot exist: notify must return without a connection and without failing
  // the test.
  FreedesktopNotifier noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                          QStringLiteral("no-bus-2")));
  noBus.notify("Pylorn", "Checked at 21:14: the same as the file.");
}

}  // namespace
