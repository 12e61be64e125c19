#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linerecording.h"
#include "tools/hcsim/linedevice.h"

// The hand control's side of a recorded session (platform/linerecording.h), played again: once
// the bytes the program sent before a reply have all arrived, the reply goes out as it was read;
// where the line was lost, the cable is pulled. Timing is left to the line, and bytes read before
// the first command (emptied out unread) are not sent. A byte that differs
// from the recording ends the replay: from then on nothing is answered, and divergence() says where.
class ReplayedHandControl : public LineDevice {
 public:
  // `listener` (may be null) hears every byte that matched, so the simulator's log and flash dump
  // show what the program did; its own replies are not sent.
  ReplayedHandControl(const std::vector<LineEvent>& events, LineDevice* listener);

  BootloaderAction receive(uint8_t byte, int64_t nowUs) override;
  bool expectsData() const override;
  bool hungUp() const override { return m_hungUp; }

  // Where the program left the recording, in words; "" while it has not.
  const std::string& divergence() const { return m_divergence; }
  // True once every recorded exchange has been played.
  bool finished() const { return m_step >= m_steps.size(); }

 private:
  // What the program sends, then what the hand control answered (and whether the line went).
  struct Step {
    std::string expected;
    std::string answer;
    bool hangUp = false;
  };

  std::vector<Step> m_steps;
  size_t m_step = 0;
  size_t m_position = 0;  // bytes of the step's expected ones that arrived
  int64_t m_bytesMatched = 0;
  LineDevice* m_listener;
  bool m_hungUp = false;
  std::string m_divergence;
};
