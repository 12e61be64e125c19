// Reading a hand control's whole firmware back (every block programming covers: 8 x 384 blocks)
// through hcsim on a pseudo-terminal, side by side with a tight reference client on the same
// simulator: raw termios, one page select per half, one "@@6" per block, replies read 4 KB at a
// time. Prints for each: the time, the wire-time bound (every byte both ways at the line rate,
// a block's 256 bytes coming back as 512 hex characters), their ratio, and CPU per wall second;
// then the program against the reference. Unpaced, it prints the throughput of both.
//
//   bench_readback_bench [--baud N] [--skip-paced] [--skip-unpaced]
// --baud: the paced line (default 19200: a full read-back takes about 14 minutes).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "engine/commport.h"
#include "engine/hcsimprocess.h"
#include "engine/link.h"
#include "engine/programmer.h"
#include "engine/readback.h"
#include "platform/progressview.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "settings/hexpad.h"

namespace {

constexpr int kBlocks = 8 * 384;
constexpr long kWireBytes = 16L * (11 + 1) + kBlocks * (11L + 512 + 1);

struct Outcome {
  bool ok = false;
  double wall = 0;
  double cpu = 0;
};

Outcome timed(const std::function<bool()>& run) {
  Outcome outcome;
  const double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
  outcome.ok = run();
  outcome.wall = seconds(CLOCK_MONOTONIC) - wall;
  outcome.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  return outcome;
}

// The program's own read-back, as pylorn-cli read runs it.
Outcome programRead(const std::string& port) {
  QtSerialPort serial;
  QtHost host;
  BenchPrompter prompter;
  HandControlLink link(serial, host, prompter);
  Programmer programmer;
  programmer.link = &link;
  programmer.settings.gComPort = port;
  QuietProgress view;
  if (!OpenCommPort(programmer)) return {};
  std::vector<uint8_t> image;
  programmer.flags.gVerifying = true;
  const Outcome outcome = timed([&] { return ReadBackHC(programmer, view, image) == VerifyEnd::Completed; });
  CloseCommPort(programmer);
  return outcome;
}

// A tight client: blocking writes, replies gathered 4 KB at a time until their "#".
class ReferenceClient {
 public:
  explicit ReferenceClient(const std::string& device) {
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &tio) != 0) return;
    cfmakeraw(&tio);
    cfsetspeed(&tio, B19200);
    tio.c_iflag |= IXON;
    ::tcsetattr(m_fd, TCSANOW, &tio);
  }
  ~ReferenceClient() {
    if (m_fd >= 0) ::close(m_fd);
  }

  bool readAll() {
    for (int bank = 0; bank < 8; ++bank) {
      for (int half = 0; half < 2; ++half) {
        const int page = half == 0 ? 2 * bank + 1 : 2 * bank;
        if (!exchange("@@1" + HexPad(static_cast<uint32_t>(page), 2) + "XXXXXX", 0)) return false;
        const int first = half == 0 ? 0 : 384, last = half == 0 ? 255 : 511;
        for (int block = first; block <= last; ++block) {
          const uint32_t offset = static_cast<uint32_t>((block * 256) & 0xFFFF);
          if (!exchange("@@6" + HexPad(offset, 4) + "01XX", 512)) return false;
        }
      }
    }
    return true;
  }

 private:
  bool exchange(const std::string& command, size_t replyLength) {
    if (::write(m_fd, command.data(), command.size()) != static_cast<ssize_t>(command.size())) return false;
    size_t got = 0;
    for (;;) {
      pollfd in{m_fd, POLLIN, 0};
      if (::poll(&in, 1, 5000) <= 0) return false;
      const ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
      if (m_buffer[n - 1] == '#') return got == replyLength + 1;
    }
  }

  int m_fd = -1;
  char m_buffer[4096];
};

Outcome referenceRead(const std::string& port) {
  ReferenceClient client(port);
  return timed([&] { return client.readAll(); });
}

void print(const char* who, const Outcome& outcome, double lineBytesPerSecond) {
  const double bound = kWireBytes / lineBytesPerSecond;
  std::printf("  %-10s %s  time %8.2f s  bound %8.2f s  ratio %6.4f  cpu %5.2f %% of one core\n", who,
              outcome.ok ? "ok    " : "FAILED", outcome.wall, bound, outcome.wall / bound,
              100.0 * outcome.cpu / outcome.wall);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int baud = 19200;
  bool paced = true, unpaced = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--baud") && i + 1 < argc) {
      baud = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--skip-paced")) {
      paced = false;
    } else if (!std::strcmp(argv[i], "--skip-unpaced")) {
      unpaced = false;
    } else {
      std::fprintf(stderr, "usage: %s [--baud N] [--skip-paced] [--skip-unpaced]\n", argv[0]);
      return 2;
    }
  }
  HcsimProcess maker("bench-read-image");
  const std::string image = maker.makeImage("3C4D");
  auto run = [&](const char* title, const std::vector<std::string>& options, double lineRate) {
    HcsimProcess hcsim("bench-read");
    std::vector<std::string> all = {"--image", image};
    all.insert(all.end(), options.begin(), options.end());
    if (!hcsim.start(all)) return;
    const Outcome program = programRead(hcsim.port());
    const Outcome reference = referenceRead(hcsim.port());
    std::printf("%s: %d blocks, %ld wire bytes\n", title, kBlocks, kWireBytes);
    if (lineRate > 0) {
      print("program", program, lineRate);
      print("reference", reference, lineRate);
    } else {
      std::printf("  program    %s  %8.2f s = %9.0f wire bytes/s, cpu %5.2f %%\n",
                  program.ok ? "ok    " : "FAILED", program.wall, kWireBytes / program.wall,
                  100.0 * program.cpu / program.wall);
      std::printf("  reference  %s  %8.2f s = %9.0f wire bytes/s\n", reference.ok ? "ok    " : "FAILED",
                  reference.wall, kWireBytes / reference.wall);
    }
    std::printf("  program / reference: %.4f\n", program.wall / reference.wall);
  };
  if (paced) {
    const std::string title = "full read-back, " + std::to_string(baud) + " baud";
    run(title.c_str(), {"--baud", std::to_string(baud)}, baud / 10.0);
  }
  if (unpaced) run("full read-back, unpaced", {}, 0);
  return 0;
}
