// The sleep hold through the login manager's D-Bus interface, against a stand-in login manager
// on a private bus.
#include "platform/qt/logindinhibitor.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "support/fakedesktop.h"

namespace {

// Each connection gets the name passed in, so every row and test has a connection of its own; Qt
// would otherwise reuse one connection for a repeated name.
QDBusConnection connectTo(const FakeDesktop& desktop, const char* name) {
  return QDBusConnection::connectToBus(QString::fromStdString(desktop.address()), QString::fromLatin1(name));
}

// Each holdAwake takes its own hold, numbered by the fake. The fake records "inhibit", the number,
// then what, who, why and the mode separated by '|'; it records "release" and the number when that
// lock object is destroyed.
TEST(LogindInhibitor, HoldsSleepAndIdleUntilTheLockGoes) {
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.start());
  LogindInhibitor inhibitor(connectTo(desktop, "inhibitor-holds"));

  SleepLockResult first = inhibitor.holdAwake("Programming the hand control");
  ASSERT_TRUE(first.lock) << first.problem;
  EXPECT_TRUE(desktop.waitForEvent("inhibit 1 sleep:idle|Pylorn|Programming the hand control|block"));
  SleepLockResult second = inhibitor.holdAwake("Programming the hand control");
  ASSERT_TRUE(second.lock) << second.problem;

  // Destroying only the first lock must release hold 1 and nothing else.
  first.lock.reset();
  EXPECT_TRUE(desktop.waitForEvent("release 1"));
  EXPECT_TRUE(desktop.waitForEvent("inhibit 2 sleep:idle|Pylorn|Programming the hand control|block"));
  const std::vector<std::string> events = desktop.events();
  // events is a snapshot taken after the first release, in which hold 2 must still be held.
  EXPECT_EQ(std::count(events.begin(), events.end(), "release 2"), 0) << "the second lock is still held";
  second.lock.reset();
  EXPECT_TRUE(desktop.waitForEvent("release 2"));
}

TEST(LogindInhibitor, NoLockAndAReasonWhereNoneCanBeHad) {
  struct Row {
    const char* name;
    FakeDesktop::Options desktop;
    const char* problem;  // a part of the reason given
  };
  // The problem text passes on the cause: the missing service's bus name, or the refusal's error
  // text.
  const std::vector<Row> rows = {
      {"no login manager on the bus", {false, true, false}, "org.freedesktop.login1"},
      {"the login manager refuses", {true, true, true}, "Permission denied"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.start(row.desktop));
    LogindInhibitor inhibitor(connectTo(desktop, row.name));
    const SleepLockResult result = inhibitor.holdAwake("Programming the hand control");
    EXPECT_FALSE(result.lock);
    EXPECT_NE(result.problem.find(row.problem), std::string::npos) << result.problem;
  }

  // No bus can be reached at this address, so no request is made at all.
  LogindInhibitor noBus(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
  const SleepLockResult result = noBus.holdAwake("Programming the hand control");
  EXPECT_FALSE(result.lock);
  // rfind from position 0 checks that the problem starts with "no system bus".
  EXPECT_EQ(result.problem.rfind("no system bus", 0), 0u) << result.problem;
}

}  // namespace
