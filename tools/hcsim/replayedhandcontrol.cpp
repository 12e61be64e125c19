#include "tools/hcsim/replayedhandcontrol.h"

#include <cstdio>

namespace {

std::string byteText(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

ReplayedHandControl::ReplayedHandControl(const std::vector<LineEvent>& events, LineDevice* listener)
    : m_listener(listener) {
  for (const LineEvent& event : events) {
    const bool answered = !m_steps.empty() && (!m_steps.back().answer.empty() || m_steps.back().hangUp);
    if (event.kind == LineEvent::Kind::Sent) {
      if (m_steps.empty() || answered) m_steps.emplace_back();
      m_steps.back().expected += event.text;
    } else if (m_steps.empty()) {
      // Stray bytes before the first command were emptied out unread; a line lost before it was
      // never talked to.
      continue;
    } else if (event.kind == LineEvent::Kind::Received) {
      m_steps.back().answer += event.text;
    } else if (event.kind == LineEvent::Kind::Lost) {
      m_steps.back().hangUp = true;
    }
  }
  // Anything the program sent that was never answered is no step: it is simply heard.
  while (!m_steps.empty() && m_steps.back().answer.empty() && !m_steps.back().hangUp) m_steps.pop_back();
}

bool ReplayedHandControl::expectsData() const {
  // A recorded 0x11 or 0x13 is data (a block's byte); any other is the program's flow control.
  if (finished() || !m_divergence.empty()) return false;
  const Step& step = m_steps[m_step];
  if (m_position >= step.expected.size()) return false;
  const auto next = static_cast<uint8_t>(step.expected[m_position]);
  return next == 0x11 || next == 0x13;
}

BootloaderAction ReplayedHandControl::receive(uint8_t byte, int64_t nowUs) {
  if (m_hungUp || !m_divergence.empty()) return {};
  if (finished()) {
    if (m_listener) m_listener->receive(byte, nowUs);
    return {};
  }
  Step& step = m_steps[m_step];
  if (m_position < step.expected.size() && static_cast<uint8_t>(step.expected[m_position]) != byte) {
    m_divergence = "the program left the recording at sent byte " + std::to_string(m_bytesMatched) +
                   ": expected " + byteText(static_cast<uint8_t>(step.expected[m_position])) + ", got " +
                   byteText(byte);
    return {};
  }
  if (m_listener) m_listener->receive(byte, nowUs);
  ++m_position;
  ++m_bytesMatched;
  if (m_position < step.expected.size()) return {};
  BootloaderAction action;
  action.reply = step.answer;
  m_hungUp = step.hangUp;
  ++m_step;
  m_position = 0;
  return action;
}
