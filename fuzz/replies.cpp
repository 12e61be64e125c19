// The hand control's replies: whatever comes back to a status query, a block read or a block
// sum is either taken as a reply of the right form or refused, never read past its end.
#include <algorithm>
#include <cstring>

#include "engine/identification.h"
#include "engine/link.h"
#include "engine/programstate.h"

namespace {

// A line whose far end sends the fuzzer's bytes, all at once, then nothing.
class ReplyPort : public SerialPort {
 public:
  ReplyPort(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  void setPortName(const std::string&) override {}
  void setSettings(const LineSettings&) override {}
  void setSoftwareFlowControl(bool) override {}
  void setBufferSizes(int, int) override {}
  bool open() override { return m_open = true; }
  SerialOpenError lastOpenError() const override { return SerialOpenError::None; }
  void close() override { m_open = false; }
  bool isOpen() const override { return m_open; }
  int bytesWaiting() override { return static_cast<int>(m_size - m_at); }
  int read(uint8_t* data, int maxBytes) override {
    const size_t n = std::min(m_size - m_at, static_cast<size_t>(std::max(maxBytes, 0)));
    std::memcpy(data, m_data + m_at, n);
    m_at += n;
    return static_cast<int>(n);
  }
  bool write(const uint8_t*, int) override { return true; }
  int bytesToWrite() override { return 0; }
  bool waitReadable(int) override { return m_at < m_size; }
  bool linkLost() const override { return false; }
  void waitWritable(int) override {}
  void rest(int) override {}
  std::string devicePath() const override { return "/dev/ttyS0"; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_open = false;
};

// Time moves a second at every look, so every wait ends.
class FastHost : public Host {
 public:
  void processEvents() override {}
  int64_t tickCount() override { return m_now += 1000; }
  void sleep(int ms) override { m_now += ms; }

 private:
  int64_t m_now = 0;
};

class QuietPrompter : public Prompter {
 public:
  QuietPrompter() : Prompter("Pylorn") {}

 protected:
  PromptAnswer show(const Prompt& prompt) override { return firstButton(prompt.buttons); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ReplyPort port(data + 1, size - 1);
  FastHost host;
  QuietPrompter prompter;
  HandControlLink link(port, host, prompter);
  link.openPort("COM1");
  ProgramState state{link};
  switch (data[0] % 3) {
    case 0: {
      const std::optional<FirmwareRelease> release = QueryHCVersion(link, state.versions);
      if (release && release->csum.size() != 4) __builtin_trap();
      break;
    }
    case 1: {
      HandControlLink::Block block{};
      link.ReadBlockData(0x1200, block, data[0] & 4);
      break;
    }
    default: {
      int sum = -1;
      if (link.ReadBlockSum(0x1200, sum, data[0] & 4) && (sum < 0 || sum > 255)) __builtin_trap();
      break;
    }
  }
  return 0;
}
