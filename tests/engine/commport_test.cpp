#include "engine/commport.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/identification.h"
#include "linkfixture.h"

namespace {

TEST(OpenCommPort, PortThatCannotBeOpened) {
  struct Case {
    const char* name;
    SerialOpenError error;
    std::string expectedText;
  };
  const Case cases[] = {
      // The simulated port's "device" is its name, which is nowhere on this machine.
      {"no such port", SerialOpenError::NotFound,
       "Error Opening COM Port\r\n\r\nCOM1 is not connected. Plug in the cable or USB adapter, or choose "
       "another port."},
  };
  for (const Case& c : cases) {
    LinkRig rig;
    rig.sim.failOpen(c.error);
    EXPECT_FALSE(OpenCommPort(rig.state)) << c.name;
    ASSERT_EQ(rig.prompter.prompts().size(), 1u) << c.name;
    const Prompt& box = rig.prompter.last();
    EXPECT_EQ(box.text, c.expectedText) << c.name;
    EXPECT_EQ(box.icon, PromptIcon::Exclamation) << c.name;
    EXPECT_EQ(box.buttons, PromptButtons::OK) << c.name;
    EXPECT_EQ(box.title, "Pylorn") << c.name;
    EXPECT_EQ(rig.instructionsShown, 0) << c.name;
    EXPECT_TRUE(rig.sim.sent().empty()) << c.name;
  }
}

TEST(OpenHandControlPort, SaysWhatHappenedAndShowsNothing) {
  struct Row {
    const char* name;
    std::function<void(LinkRig&)> arrange;
    PortOpening::Outcome outcome;
    bool open;
  };
  const Row rows[] = {
      {"answers", [](LinkRig&) {}, PortOpening::Outcome::Opened, true},
      {"port refused", [](LinkRig& rig) { rig.sim.failOpen(SerialOpenError::Busy); },
       PortOpening::Outcome::PortRefused, false},
      {"silent", [](LinkRig& rig) { rig.sim.silence(); }, PortOpening::Outcome::NoAnswer, false},
      {"closed during the ping",
       [](LinkRig& rig) {
         rig.sim.silence();
         rig.host.at(300, [&rig] { rig.link.closePort(); });
       },
       PortOpening::Outcome::ClosedMeanwhile, false},
  };
  for (const Row& row : rows) {
    LinkRig rig;
    row.arrange(rig);
    const PortOpening opening = openHandControlPort(rig.state);
    EXPECT_EQ(opening.outcome, row.outcome) << row.name;
    EXPECT_EQ(rig.sim.isOpen(), row.open) << row.name;
    EXPECT_EQ(opening.outcome == PortOpening::Outcome::PortRefused, !opening.advice.empty()) << row.name;
    EXPECT_TRUE(rig.prompter.prompts().empty()) << row.name;
    EXPECT_EQ(rig.instructionsShown, 0) << row.name;
  }
}

TEST_F(LinkFixture, SilentHandControlBringsUpTheInstructions) {
  state.hc = {"GT", 4, 6, "1234"};
  sim.silence();
  bool portOpenWhileShown = true;
  link.setInstructionsWindow([&] {
    ++instructionsShown;
    portOpenWhileShown = sim.isOpen();
  });
  EXPECT_FALSE(OpenCommPort(state));
  EXPECT_EQ(instructionsShown, 1);
  EXPECT_FALSE(portOpenWhileShown) << "the port is closed before the window shows";
  EXPECT_FALSE(sim.isOpen());
  EXPECT_TRUE(prompter.prompts().empty());
  EXPECT_EQ(loggedCommands(), std::vector<std::string>{"@@100XXXXXX"});
  EXPECT_EQ(state.hc.gHCType, "Unknown");
  EXPECT_EQ(state.hc.gHCMajor, 0);
  EXPECT_EQ(state.hc.gHCMinor, 0);
  EXPECT_EQ(state.hc.gHCCsum, "1234") << "the CSUM last read stays";
}

TEST_F(LinkFixture, PortClosedDuringThePingBecauseTheProgramEndsShowsNoInstructions) {
  sim.silence();
  host.at(300, [this] { link.closePort(); });  // the user agreed to exit meanwhile
  EXPECT_FALSE(OpenCommPort(state));
  EXPECT_EQ(instructionsShown, 0);
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(LinkFixture, OpensWithTheLineSettingsAndPings) {
  state.settings.gComPort = "COM12";
  EXPECT_TRUE(OpenCommPort(state));
  EXPECT_TRUE(sim.isOpen());
  EXPECT_EQ(sim.portName(), "COM12");
  EXPECT_EQ(sim.settings(), (LineSettings{19200, 'N', 8, 1}));
  EXPECT_TRUE(sim.softwareFlowControl());
  EXPECT_EQ(sim.inputBufferSize(), 4096);
  EXPECT_EQ(sim.outputBufferSize(), 4096);
  EXPECT_EQ(loggedCommands(), std::vector<std::string>{"@@100XXXXXX"});
  EXPECT_EQ(instructionsShown, 0);
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(LinkFixture, OpeningAnOpenPortReopensIt) {
  ASSERT_TRUE(OpenCommPort(state));
  sim.setSettings(LineSettings{9600, 'E', 7, 2});  // as if something had changed the line
  ASSERT_TRUE(OpenCommPort(state));
  EXPECT_EQ(sim.openCount(), 2);
  EXPECT_EQ(sim.settings(), (LineSettings{19200, 'N', 8, 1}));
  CloseCommPort(state);
  EXPECT_FALSE(sim.isOpen());
  CloseCommPort(state);  // closing a closed port is harmless
}

}  // namespace
