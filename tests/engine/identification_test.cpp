/*
 * Checks how RefreshHCStatus names the hand control on a LinkRig. prepare puts a CSUM word at the
 * top of the first 64 KB of flash, a two-row version table in the state and a stale identity, and
 * each case then adds a fault to the simulated device. The expected identity is either a table row
 * or Unknown with zeros. The CSUM field takes the reply's text when the status is read, listed or
 * not, and keeps the stale value when the query fails.
 */
#include "engine/identification.h"

#include <gtest/gtest.h>

#include <functional>

#include "linkfixture.h"

namespace {

// A hand control whose flash carries the CSUM word `csum` and a version table that knows 1234.
void prepare(LinkRig& rig, uint16_t csum) {
  // Each row's fields, in order: one left empty, the type, the CSUM key, major, minor; the first
  // row turns into the identity {"GT", 4, 6, "1234"}.
  rig.state.versions.gVersions = {{"", "GT", "1234", 4, 6}, {"", "Lite", "ABCD", 1, 5}};
  // The word is stored low byte first: for 0x1234, 0x34 goes to 0xFFFE and 0x12 to 0xFFFF.
  rig.sim.setFlashAt(0xFFFE, static_cast<uint8_t>(csum & 0xFF));
  rig.sim.setFlashAt(0xFFFF, static_cast<uint8_t>(csum >> 8));
  // A stale identity, so each case can tell whether the refresh replaced it or kept its CSUM.
  rig.state.hc = {"Old", 9, 9, "FEED"};
}

TEST(RefreshHCStatus, Identifies) {
  struct Case {
    const char* name;
    uint16_t csum;
    std::function<void(SimulatedHandControl&)> fault;
    HandControlIdentity expected;
  };
  const auto none = [](SimulatedHandControl&) {};
  const Case cases[] = {
      {"listed CSUM", 0x1234, none, {"GT", 4, 6, "1234"}},
      {"lower-case CSUM matches upper-case key",
       0xABCD,
       [](SimulatedHandControl& s) { s.lowerCaseHex(); },
       {"Lite", 1, 5, "abcd"}},
      {"unlisted CSUM is kept for the report", 0x5555, none, {"Unknown", 0, 0, "5555"}},
      {"status of 94 characters",
       0x1234,
       [](SimulatedHandControl& s) { s.statusLength(94); },
       {"Unknown", 0, 0, "FEED"}},
      {"status of 96 characters",
       0x1234,
       [](SimulatedHandControl& s) { s.statusLength(96); },
       {"Unknown", 0, 0, "FEED"}},
      {"silent", 0x1234, [](SimulatedHandControl& s) { s.silence(); }, {"Unknown", 0, 0, "FEED"}},
      {"ping after the status unanswered",
       0x1234,
       [](SimulatedHandControl& s) { s.dropReplyEvery(2); },
       {"Unknown", 0, 0, "FEED"}},
  };
  for (const Case& c : cases) {
    LinkRig rig;
    prepare(rig, c.csum);
    ASSERT_TRUE(rig.openPort());
    c.fault(rig.sim);
    RefreshHCStatus(rig.state);
    const HandControlIdentity& hc = rig.state.hc;
    EXPECT_EQ(hc.gHCType, c.expected.gHCType) << c.name;
    EXPECT_EQ(hc.gHCMajor, c.expected.gHCMajor) << c.name;
    EXPECT_EQ(hc.gHCMinor, c.expected.gHCMinor) << c.name;
    EXPECT_EQ(hc.gHCCsum, c.expected.gHCCsum) << c.name;
    // Whatever the fault, the device logs one status query and then one ping, in that order.
    EXPECT_EQ(rig.loggedCommands(), (std::vector<std::string>{"@@3XXXXXXXX", "@@100XXXXXX"})) << c.name;
    EXPECT_TRUE(rig.sim.isOpen()) << c.name << ": a failed query does not close the port";
  }
}

TEST_F(LinkFixture, NoPortChosenAsksNothing) {
  prepare(*this, 0x1234);
  ASSERT_TRUE(openPort());
  // With no port chosen in the settings, even an open port is asked nothing.
  state.settings.gComPort.clear();
  RefreshHCStatus(state);
  EXPECT_EQ(state.hc.gHCType, "Unknown");
  EXPECT_TRUE(sim.log().empty());
}

TEST_F(LinkFixture, SilentHandControlIsNotNamedByATableRowWithoutCsum) {
  prepare(*this, 0x1234);
  // A row with an empty CSUM key must not match the missing CSUM of a silent device.
  state.versions.gVersions.insert(state.versions.gVersions.begin(), {"", "Blank row", "", 7, 7});
  ASSERT_TRUE(openPort());
  sim.silence();
  EXPECT_FALSE(QueryHCVersion(link, state.versions).has_value());
  EXPECT_FALSE(RefreshHCStatus(state));
  EXPECT_EQ(state.hc.gHCType, "Unknown");
}

}  // namespace
