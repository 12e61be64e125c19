// Programming through hcsim on a pseudo-terminal, as the wizard does it (erase, runs, verify
// phase), measured against the line:
//   - a sparse image (hcsim's sample) and a "full" image of N KB, hcsim paced at 19 200 baud:
//     the time, the wire-time bound (every byte the exchange moved, both ways, at 1920 bytes/s,
//     plus the simulator's erase time), their ratio, and CPU seconds per wall second;
//   - a full image (768 KB, every programmable block) unpaced: the program's throughput ceiling.
// Targets: ratio within 1.03, under 3 % of one core, a ceiling of at least 50 x 1920 bytes/s.
//
//   bench_program_bench [--full-kb N] [--erase-ms N] [--skip-paced] [--skip-ceiling]
// --full-kb: size of the paced full image, 1-768 (default 64: one run; 768 takes about 7 min).
#include <time.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchsupport.h"
#include "engine/commport.h"
#include "engine/firmwareimage.h"
#include "engine/link.h"
#include "engine/programming.h"
#include "engine/programstate.h"
#include "platform/progressview.h"
#include "platform/qt/eventloop.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "support/hcsimprocess.h"

namespace {

constexpr double kLineBytesPerSecond = 1920.0;  // 19 200 baud, 10 bits a byte
constexpr int kProgrammableBlocks = 8 * 384;

// Every byte of the exchange hcsim logged, both ways: 11 per command, the blocks of each run,
// and the replies ("#" alone, or a block sum and "#").
long wireBytes(const std::vector<std::string>& commands, long dataBytes) {
  long bytes = dataBytes;
  for (const std::string& command : commands) {
    bytes += 11;
    bytes += command.rfind("@@8", 0) == 0 ? 3 : command.rfind("@@6", 0) == 0 ? 513 : 1;
  }
  return bytes;
}

// Non-blank content for the first `kb` KB of programmable blocks, in programming order.
void fillFull(FirmwareImage& image, int kb) {
  for (uint32_t address = 0; address < FirmwareImage::kSize; ++address) image.set(address, 0xFF);
  int blocks = kb * 4;
  for (int bank = 0; bank < FirmwareImage::kBanks && blocks > 0; ++bank) {
    for (int block = 0; block < FirmwareImage::kBlocksPerBank && blocks > 0; ++block) {
      if (block >= 256 && block < 384) continue;
      const uint32_t base = FirmwareImage::blockAddress(bank, block);
      for (uint32_t i = 0; i < 256; ++i) image.set(base + i, static_cast<uint8_t>(i * 13 + block * 7 + bank));
      --blocks;
    }
  }
}

struct Outcome {
  bool ok = false;
  double wall = 0;
  double cpu = 0;
  long wire = 0;
  long data = 0;
};

// Programs `image` through a fresh hcsim started with `options`.
Outcome program(const char* tag, const FirmwareImage& image, const std::vector<std::string>& options) {
  Outcome outcome;
  HcsimProcess hcsim(tag);
  if (!hcsim.start(options)) {
    std::fprintf(stderr, "could not start %s\n", HcsimProcess::program().c_str());
    return outcome;
  }
  QtSerialPort port;
  QtHost host;
  BenchPrompter prompter;
  HandControlLink link(port, host);
  ProgramState state{link, prompter};
  state.settings.gComPort = hcsim.port();
  state.FirmwareImage = image;
  QuietProgress view;
  if (!OpenCommPort(state)) return outcome;

  const double wall = seconds(CLOCK_MONOTONIC);
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
  state.flags.gProgramming = true;
  outcome.ok = ProgramHC(state.flashJob(), view) && prompter.shown == 0 && state.lastVerification.completed();
  outcome.wall = seconds(CLOCK_MONOTONIC) - wall;
  outcome.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  CloseCommPort(state);
  hcsim.stop();

  for (int bank = 0; bank < FirmwareImage::kBanks; ++bank) {
    for (int block = 0; block < FirmwareImage::kBlocksPerBank; ++block) {
      if ((block < 256 || block >= 384) && !image.IsBlockBlank(bank, block)) outcome.data += 256;
    }
  }
  // The ping of OpenCommPort is not part of the timed exchange.
  std::vector<std::string> commands = hcsim.loggedCommands();
  if (!commands.empty()) commands.erase(commands.begin());
  outcome.wire = wireBytes(commands, outcome.data);
  return outcome;
}

void printPaced(const char* what, const Outcome& outcome, int eraseMs) {
  const double bound = static_cast<double>(outcome.wire) / kLineBytesPerSecond + eraseMs / 1000.0;
  std::printf("%-28s %s  %7ld data bytes  %7ld wire bytes\n", what, outcome.ok ? "ok    " : "FAILED",
              outcome.data, outcome.wire);
  std::printf("%-28s time %8.2f s  bound %8.2f s  ratio %6.4f  cpu %6.3f s = %5.2f %% of one core\n", "",
              outcome.wall, bound, outcome.wall / bound, outcome.cpu, 100.0 * outcome.cpu / outcome.wall);
}

}  // namespace

int main(int argc, char** argv) {
  useQtEventLoop();
  QCoreApplication app(argc, argv);
  int fullKb = 64;
  int eraseMs = 3000;
  bool paced = true, ceiling = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--full-kb") && i + 1 < argc) {
      fullKb = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--erase-ms") && i + 1 < argc) {
      eraseMs = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--skip-paced")) {
      paced = false;
    } else if (!std::strcmp(argv[i], "--skip-ceiling")) {
      ceiling = false;
    } else {
      std::fprintf(stderr, "usage: %s [--full-kb 1-768] [--erase-ms N] [--skip-paced] [--skip-ceiling]\n",
                   argv[0]);
      return 2;
    }
  }
  if (fullKb < 1 || fullKb > kProgrammableBlocks / 4) fullKb = 64;
  const std::vector<std::string> pacedOptions = {"--baud", "19200", "--erase-ms", std::to_string(eraseMs)};

  if (paced) {
    HcsimProcess maker("bench-image");
    FirmwareImage sparse;
    const std::string file = maker.makeImage("3C4D");
    if (file.empty() || sparse.LoadFirmwareFile(file) != kFirmwareLoaded) {
      std::fprintf(stderr, "could not make the sample image with %s\n", HcsimProcess::program().c_str());
      return 1;
    }
    printPaced("sparse image, 19 200 baud", program("bench-sparse", sparse, pacedOptions), eraseMs);
    FirmwareImage full;
    fillFull(full, fullKb);
    const std::string what = "full image " + std::to_string(fullKb) + " KB, 19 200";
    printPaced(what.c_str(), program("bench-full", full, pacedOptions), eraseMs);
  }
  if (ceiling) {
    FirmwareImage full;
    fillFull(full, kProgrammableBlocks / 4);
    const Outcome outcome = program("bench-ceiling", full, {"--erase-ms", "0"});
    const double rate = static_cast<double>(outcome.wire) / outcome.wall;
    std::printf("%-28s %s  %7ld wire bytes in %6.2f s = %9.0f bytes/s = %6.1f x line rate, cpu %5.2f %%\n",
                "full image 768 KB, unpaced", outcome.ok ? "ok    " : "FAILED", outcome.wire, outcome.wall,
                rate, rate / kLineBytesPerSecond, 100.0 * outcome.cpu / outcome.wall);
  }
  return 0;
}
