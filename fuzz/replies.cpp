// The hand control's replies: whatever comes back to a status query, a block read or a block
// sum is either taken as a reply of the right form or refused, never read past its end.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programstate.h"
#include "platform/prompter.h"

namespace {

// Virtual time: a wait passes at once, and a look at the clock moves it a millisecond, so no
// loop that waits for time to pass runs for ever.
class FastHost : public Host {
 public:
  void processEvents() override {}
  int64_t tickCount() override { return ++m_now; }
  void sleep(int ms) override { m_now += std::max(ms, 0); }

 private:
  int64_t m_now = 0;
};

// A line whose far end answers each command with the next of its replies, as the hand control
// does: nothing is waiting before a command, so the link's emptying of the line loses nothing.
class ReplyPort : public SerialPort {
 public:
  ReplyPort(std::vector<std::string> replies, Host& host) : m_replies(std::move(replies)), m_host(host) {}
  void setPortName(const std::string&) override {}
  void setSettings(const LineSettings&) override {}
  void setSoftwareFlowControl(bool) override {}
  void setBufferSizes(int, int) override {}
  bool open() override { return m_open = true; }
  SerialOpenError lastOpenError() const override { return SerialOpenError::None; }
  void close() override { m_open = false; }
  bool isOpen() const override { return m_open; }
  int bytesWaiting() override { return static_cast<int>(m_waiting.size()); }
  int read(uint8_t* data, int maxBytes) override {
    const size_t n = std::min(m_waiting.size(), static_cast<size_t>(std::max(maxBytes, 0)));
    std::memcpy(data, m_waiting.data(), n);
    m_waiting.erase(0, n);
    return static_cast<int>(n);
  }
  bool write(const uint8_t*, int) override {
    if (m_next < m_replies.size()) m_waiting += m_replies[m_next++];
    return true;
  }
  int bytesToWrite() override { return 0; }
  bool waitReadable(int ms) override {
    if (m_waiting.empty()) m_host.sleep(ms);  // nothing will come: the wait runs out
    return !m_waiting.empty();
  }
  bool linkLost() const override { return false; }
  void waitWritable(int) override {}
  void rest(int) override {}
  std::string devicePath() const override { return "/dev/ttyS0"; }

 private:
  std::vector<std::string> m_replies;
  size_t m_next = 0;
  std::string m_waiting;
  Host& m_host;
  bool m_open = false;
};

class QuietPrompter : public Prompter {
 public:
  QuietPrompter() : Prompter("Pylorn") {}

 protected:
  PromptAnswer show(const Prompt& prompt) override { return firstButton(prompt.buttons); }
};

// What the fuzzer's first byte asks for: which reply (bits 0-1), with a page select first
// (bit 2), and whether the replies are built well-formed from the other bytes (bit 3) or are
// those bytes as they come, split at every 0xFF.
enum Kind { kStatus, kBlock, kSum };
constexpr size_t kStatusLength = 95;

// `length` characters from the fuzzer's bytes (hexadecimal digits when `hex`), never a "#", and
// the "#" that ends a reply.
std::string body(const uint8_t* data, size_t size, size_t length, bool hex) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = size ? data[i % size] : 0;
    text += hex ? "0123456789ABCDEF"[byte % 16] : (byte == '#' ? '0' : static_cast<char>(byte));
  }
  return text + "#";
}

std::vector<std::string> wellFormed(Kind kind, bool selectPage, const uint8_t* data, size_t size) {
  switch (kind) {
    case kStatus:
      return {body(data, size, kStatusLength, false), "#"};  // the status, then the ping's answer
    case kBlock:
    case kSum: {
      std::vector<std::string> replies;
      if (selectPage) replies.push_back("#");
      replies.push_back(body(data, size, kind == kBlock ? 2 * HandControlLink::kBlockSize : 2, true));
      return replies;
    }
  }
  return {};
}

std::vector<std::string> asTheyCome(const uint8_t* data, size_t size) {
  std::vector<std::string> replies(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF)
      replies.emplace_back();
    else
      replies.back() += static_cast<char>(data[i]);
  }
  return replies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<Kind>(data[0] % 3);
  const bool selectPage = (data[0] & 4) != 0;
  const bool built = (data[0] & 8) != 0;
  FastHost host;
  ReplyPort port(built ? wellFormed(kind, selectPage, data + 1, size - 1) : asTheyCome(data + 1, size - 1),
                 host);
  QuietPrompter prompter;
  HandControlLink link(port, host);
  link.openPort("COM1");
  ProgramState state{link, prompter};
  // A reply of the right form must be taken, and what is taken must be of the right form.
  switch (kind) {
    case kStatus: {
      const std::optional<FirmwareRelease> release = QueryHCVersion(link, state.versions);
      if (release && release->csum.size() != 4) __builtin_trap();
      if (built && !release) __builtin_trap();
      break;
    }
    case kBlock: {
      HandControlLink::Block block{};
      const bool read = link.ReadBlockData(0x1200, block, selectPage) == LinkOutcome::Answered;
      if (built && !read) __builtin_trap();
      break;
    }
    case kSum: {
      int sum = -1;
      const bool read = link.ReadBlockSum(0x1200, sum, selectPage) == LinkOutcome::Answered;
      if (read && (sum < 0 || sum > 255)) __builtin_trap();
      if (built && !read) __builtin_trap();
      break;
    }
  }
  return 0;
}
