#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/link.h"
#include "engine/programstate.h"
#include "support/scriptedprompter.h"
#include "support/virtualhost.h"
#include "tools/hcsim/simulatedhandcontrol.h"

// Names an outcome in a failed assertion.
inline void PrintTo(LinkOutcome outcome, std::ostream* out) {
  constexpr const char* kNames[] = {"Answered", "NoReply", "WrongReply", "LineLost", "Stopped"};
  *out << kNames[static_cast<int>(outcome)];
}

// The link to a simulated hand control on a virtual clock, with the program state around it.
struct LinkRig {
  LinkRig() {
    state.settings.gComPort = "COM1";
    link.setInstructionsWindow([this] { ++instructionsShown; });
  }

  bool openPort() { return link.openPort("COM1"); }
  // A healthy line again between the rows of a table: no faults, the cable plugged in, the port
  // open, no prompts recorded.
  bool healthyLine() {
    prompter.clear();
    sim.clearFaults();
    sim.plugBackIn();
    return link.reopenIfLost();
  }

  // Milliseconds of virtual time `action` takes.
  template <typename Action>
  int64_t timed(Action action) {
    const int64_t start = host.tickCount();
    action();
    return host.tickCount() - start;
  }

  // How often `command` went out on the line.
  int timesSent(const std::string& command) const {
    int count = 0;
    for (size_t at = sim.sent().find(command); at != std::string::npos;
         at = sim.sent().find(command, at + 1)) {
      ++count;
    }
    return count;
  }

  // The commands the device logged, in order.
  std::vector<std::string> loggedCommands() const {
    std::vector<std::string> texts;
    for (const CommandRecord& record : sim.log()) texts.push_back(record.text);
    return texts;
  }

  // Line time of `bytes` bytes at 19 200 baud, rounded up to whole milliseconds.
  static int64_t lineMs(int bytes) { return (bytes * 10 * 1000 + 19199) / 19200; }

  VirtualHost host;
  SimulatedHandControl sim{host};
  ScriptedPrompter prompter{"Pylorn"};
  HandControlLink link{sim, host};
  ProgramState state{link, prompter};
  int instructionsShown = 0;
};

class LinkFixture : public ::testing::Test, public LinkRig {};
