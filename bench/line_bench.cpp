// The whole job at the line, side by side with a tight reference client (bench/referenceclient.h)
// on the same simulator in the same run: a full 1 MB image programmed at 19 200 baud (erase,
// runs, block-sum comparison), the block-sum comparison again on its own (a minute, where the
// whole job takes a quarter of an hour; beside it, as a floor, the least any client spends on
// those exchanges on this machine), a full read-back at 19 200 baud, and the read-back unpaced.
// For each job and phase it prints the time, processor share, wake-ups per second and, for the
// program, the largest gap between two event-processing passes (how long a click could have
// waited); for each job the ratio to the wire-time bound (every byte both ways at the line rate,
// plus the simulator's erase time).
// Targets: at most 0.5 % of a core in every phase; a ratio to the bound no worse than the
// reference's + 0.002; unpaced, at most 1.2 x the reference's time; no gap over 50 ms.
//
//   bench_line_bench [--banks N] [--rounds N] [--cli] [--skip-program] [--skip-verify] [--skip-read]
//                    [--skip-unpaced]
// --banks: program only the first N of the 8 banks (default 8); the paced jobs take about 45
// minutes in all. --rounds: compare the block sums N times more, each round the program, the
// reference and the floor side by side, and print the median ratios (about 25 s a round). --cli: the
// program's port and host are pylorn-cli's: the port waits in poll() instead of in the window's
// event loop, and no window is given a turn.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/phasemeter.h"
#include "bench/referenceclient.h"
#include "cli/clihost.h"
#include "engine/commport.h"
#include "engine/link.h"
#include "engine/programming.h"
#include "engine/programstate.h"
#include "engine/readback.h"
#include "engine/verification.h"
#include "platform/polllinewait.h"
#include "platform/qt/eventloop.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "platform/termiosport.h"
#include "support/hcsimprocess.h"

namespace {

constexpr double kLineBytesPerSecond = 1920.0;  // 19 200 baud, 10 bits a byte
constexpr int kEraseMs = 9000;
constexpr int kBlocks = 8 * 384;
// A read-back: a page select per half, a "@@6" per block, each answered by "#" or 512 hex
// characters and "#".
constexpr long kReadBackWireBytes = 16L * (11 + 1) + kBlocks * (11L + 512 + 1);

struct Job {
  bool ok = false;
  PhaseMeter::Figures whole;
  std::vector<PhaseMeter::Figures> phases;
  long wireBytes = 0;  // as hcsim logged the exchange
};

// The programmed blocks that hold data: whole banks from the first on.
int programmedBlocks(const std::vector<uint8_t>& bytes) {
  int banks = 0;
  while (banks < 8 && bytes[static_cast<size_t>(banks) * 0x20000] != 0xFF) ++banks;
  return banks * 384;
}

// Every byte of the exchange hcsim logged (the opening ping left out), both ways.
long loggedWireBytes(const HcsimProcess& hcsim) {
  std::vector<std::string> commands = hcsim.loggedCommands();
  if (!commands.empty() && commands.front().rfind("@@100", 0) == 0) commands.erase(commands.begin());
  long bytes = 0;
  for (const std::string& command : commands) {
    bytes += 11;
    if (command.rfind("@@2", 0) == 0) {
      const int count = std::stoi(command.substr(7, 2), nullptr, 16);
      bytes += 256L * (count == 0 ? 256 : count) + 1;
    } else {
      bytes += command.rfind("@@8", 0) == 0 ? 3 : command.rfind("@@6", 0) == 0 ? 513 : 1;
    }
  }
  return bytes;
}

// The program's own job, as the wizard and pylorn-cli run it: `what` is "program", "verify" (the
// block sums) or "read".
bool gCommandLinePort = false;

// `watchLoop`: measure the gaps between event-processing passes; the watch's own handlers run in
// every pass, so the processor time then includes the bench's.
Job programJob(const std::string& what, const std::string& port, const std::vector<uint8_t>& bytes,
               bool watchLoop) {
  QtSerialPort windowPort;
  PollLineWait pollWait;
  TermiosPort commandLinePort(pollWait);
  SerialPort& serial = gCommandLinePort ? static_cast<SerialPort&>(commandLinePort) : windowPort;
  QtHost windowHost;
  CliHost commandLineHost;
  Host& host = gCommandLinePort ? static_cast<Host&>(commandLineHost) : windowHost;
  BenchPrompter prompter;
  HandControlLink link(serial, host);
  ProgramState state{link, prompter};
  state.settings.gComPort = port;
  for (uint32_t address = 0; address < bytes.size(); ++address)
    state.FirmwareImage.set(address, bytes[address]);
  Job job;
  if (!OpenCommPort(state)) return job;
  std::optional<EventLoopWatch> watch;
  if (watchLoop) watch.emplace();
  MachineStallWatch machine;
  PhaseMeter meter(watch ? &*watch : nullptr, &machine);
  PhaseView view(meter);
  if (what == "program") {
    state.flags.gProgramming = true;
    job.ok = ProgramHC(state.flashJob(), view) && prompter.shown == 0 && state.lastVerification.completed();
  } else if (what == "verify") {
    job.ok =
        FastVerifyHC(state.flashJob(), view) && prompter.shown == 0 && state.lastVerification.completed();
  } else {
    std::vector<uint8_t> image;
    state.flags.gVerifying = true;
    job.ok = ReadBackHC(state.flashJob(), view, image) == VerifyEnd::Completed && image == bytes;
  }
  meter.finish();
  CloseCommPort(state);
  job.phases = meter.phases();
  job.whole = meter.whole();
  return job;
}

Job referenceJob(const std::string& what, const std::string& port, const std::vector<uint8_t>& bytes) {
  ReferenceClient client(port);
  MachineStallWatch machine;
  PhaseMeter meter(nullptr, &machine);
  Job job;
  if (what == "program") {
    job.ok = client.program(bytes, programmedBlocks(bytes), [&](const char* phase) { meter.mark(phase); });
  } else if (what == "verify" || what == "floor") {
    if (what == "floor") client.gatherWholeReplies();
    meter.mark("fast verify");
    job.ok = client.compareSums(bytes, kBlocks);
  } else {
    meter.mark("read-back");
    job.ok = client.readAll(kBlocks);
  }
  meter.finish();
  job.phases = meter.phases();
  job.whole = meter.whole();
  return job;
}

// Runs `job(port)` on a fresh hcsim started with `options`, with the wire bytes it logged.
template <typename JobOnPort>
Job onFreshHcsim(const std::string& name, const std::vector<std::string>& options, JobOnPort job) {
  HcsimProcess hcsim(name);
  Job done;
  if (hcsim.start(options)) done = job(hcsim.port());
  hcsim.stop();
  done.wireBytes = loggedWireBytes(hcsim);
  return done;
}

// Runs `what` with the program and then the reference client, each on a fresh hcsim.
void runBoth(const std::string& what, const std::vector<std::string>& options,
             const std::vector<uint8_t>& bytes, Job& program, Job& reference) {
  program = onFreshHcsim("bench-line-program", options,
                         [&](const std::string& port) { return programJob(what, port, bytes, true); });
  reference = onFreshHcsim("bench-line-reference", options,
                           [&](const std::string& port) { return referenceJob(what, port, bytes); });
}

// The wire-time bound of a job: the bytes hcsim logged at the line rate, plus `fixedSeconds`
// (the erase).
double boundOf(const Job& job, double fixedSeconds) {
  return static_cast<double>(job.wireBytes) / kLineBytesPerSecond + fixedSeconds;
}

void printJob(const char* who, const Job& job, double fixedSeconds) {
  for (const PhaseMeter::Figures& phase : job.phases) PhaseMeter::print(who, phase);
  PhaseMeter::print(who, job.whole);
  const double bound = boundOf(job, fixedSeconds);
  std::printf("  %-9s %s  %ld wire bytes, bound %.2f s, ratio to the bound %.4f\n", who,
              job.ok ? "ok" : "FAILED", job.wireBytes, bound, job.whole.wall / bound);
}

// The targets, checked on what this run measured.
void printVerdict(const Job& program, const Job& reference, double fixedSeconds) {
  double worstCpu = 0, worstGap = 0, worstStall = 0;
  for (const PhaseMeter::Figures& phase : program.phases) {
    if (phase.wall > 0) worstCpu = std::max(worstCpu, 100.0 * phase.cpu / phase.wall);
    worstGap = std::max(worstGap, phase.largestGapMs);
    worstStall = std::max(worstStall, phase.machineStallMs);
  }
  const double ratio = program.whole.wall / boundOf(program, fixedSeconds),
               referenceRatio = reference.whole.wall / boundOf(reference, fixedSeconds);
  std::printf(
      "  targets: cpu <= 0.5 %% in every phase: %.2f %% %s; ratio <= reference + 0.002: %.4f vs %.4f %s; "
      "gap <= 50 ms: %.1f ms %s (the machine itself stalled up to %.1f ms)\n",
      worstCpu, worstCpu <= 0.5 ? "met" : "MISSED", ratio, referenceRatio,
      ratio <= referenceRatio + 0.002 ? "met" : "MISSED", worstGap, worstGap <= 50 ? "met" : "MISSED",
      worstStall);
}

// Runs `what` with the program and the reference client, then prints both under `title` and
// checks the targets.
void runAndPrint(const std::string& what, const std::vector<std::string>& options,
                 const std::vector<uint8_t>& bytes, const std::string& title, double fixedSeconds) {
  Job program, reference;
  runBoth(what, options, bytes, program, reference);
  std::printf("%s\n", title.c_str());
  printJob("program", program, fixedSeconds);
  printJob("reference", reference, fixedSeconds);
  printVerdict(program, reference, fixedSeconds);
}

// The processor share of a job's one phase.
double cpuShare(const Job& job) { return job.whole.wall > 0 ? 100.0 * job.whole.cpu / job.whole.wall : 0.0; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The block sums again in `rounds` rounds. In each, the program, the reference client and the
// floor compare them at the same time, each on an hcsim of its own and the two clients on threads
// of their own, each measured by its own thread's processor time: on shared cores the machine
// changes from one minute to the next, and a ratio moved by half from round to round while the
// three ran one after the other. The gaps between event passes are not watched here, so the
// program's figure is its own processor time, without the watch's.
void compareSumsInRounds(int rounds, const std::vector<std::string>& options,
                         const std::vector<uint8_t>& bytes) {
  std::vector<double> programRatios, floorRatios;
  std::printf(
      "block sums of a full image compared, %d more rounds, the three side by side, gaps not watched "
      "(share of a core: program, reference, floor)\n",
      rounds);
  for (int round = 1; round <= rounds; ++round) {
    HcsimProcess programSim("bench-line-program"), referenceSim("bench-line-reference"),
        floorSim("bench-line-floor");
    Job program, reference, floor;
    if (programSim.start(options) && referenceSim.start(options) && floorSim.start(options)) {
      std::thread referenceThread([&] { reference = referenceJob("verify", referenceSim.port(), bytes); });
      std::thread floorThread([&] { floor = referenceJob("floor", floorSim.port(), bytes); });
      program = programJob("verify", programSim.port(), bytes, false);
      referenceThread.join();
      floorThread.join();
    }
    const double share = cpuShare(program), referenceShare = cpuShare(reference),
                 floorShare = cpuShare(floor);
    programRatios.push_back(referenceShare > 0 ? share / referenceShare : 0.0);
    floorRatios.push_back(referenceShare > 0 ? floorShare / referenceShare : 0.0);
    std::printf("  round %d: %.2f %%, %.2f %%, %.2f %%  program / reference %.2f, floor / reference %.2f%s\n",
                round, share, referenceShare, floorShare, programRatios.back(), floorRatios.back(),
                program.ok && reference.ok && floor.ok ? "" : "  (a job FAILED)");
  }
  std::printf("  median of %d rounds: program / reference %.2f (target <= 1.1: %s), floor / reference %.2f\n",
              rounds, median(programRatios), median(programRatios) <= 1.1 ? "met" : "MISSED",
              median(floorRatios));
}

std::vector<uint8_t> fullImage() {
  HcsimProcess maker("bench-line-image");
  const std::string file = maker.path("full.bin");
  const std::string command = HcsimProcess::program() + " --make-image " + file + " --csum 3C4D --full";
  if (std::system(command.c_str()) != 0) return {};
  return HcsimProcess::readFile(file);
}

}  // namespace

int main(int argc, char** argv) {
  useQtEventLoop();
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  bool programming = true, verifying = true, reading = true, unpaced = true;
  int banks = 8, sumRounds = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--banks") && i + 1 < argc) {
      banks = std::clamp(std::atoi(argv[++i]), 1, 8);
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      sumRounds = std::clamp(std::atoi(argv[++i]), 1, 99);
    } else if (!std::strcmp(argv[i], "--cli")) {
      gCommandLinePort = true;
    } else if (!std::strcmp(argv[i], "--skip-program")) {
      programming = false;
    } else if (!std::strcmp(argv[i], "--skip-verify")) {
      verifying = false;
    } else if (!std::strcmp(argv[i], "--skip-read")) {
      reading = false;
    } else if (!std::strcmp(argv[i], "--skip-unpaced")) {
      unpaced = false;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--banks N] [--rounds N] [--cli] [--skip-program] [--skip-verify] "
                   "[--skip-read] [--skip-unpaced]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::vector<uint8_t> bytes = fullImage();
  if (bytes.size() != 0x100000) {
    std::fprintf(stderr, "could not make a full image with %s\n", HcsimProcess::program().c_str());
    return 1;
  }
  HcsimProcess holder("bench-line-flash");
  const std::string imageFile = holder.path("flash.bin");
  std::ofstream(imageFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  if (programming) {
    // Banks left out are blank, so the program skips them as the reference does.
    std::vector<uint8_t> image = bytes;
    std::fill(image.begin() + banks * 0x20000, image.end(), 0xFF);
    runAndPrint("program", {"--baud", "19200", "--erase-ms", std::to_string(kEraseMs)}, image,
                "image of " + std::to_string(banks) + " banks programmed, 19 200 baud (erase " +
                    std::to_string(kEraseMs) + " ms)",
                kEraseMs / 1000.0);
  }
  if (verifying) {
    // The comparison that ends programming, on its own against a hand control that holds the
    // image: its 3-byte replies are the exchanges where waking costs most.
    const std::vector<std::string> options{"--baud", "19200", "--image", imageFile};
    runAndPrint("verify", options, bytes, "block sums of a full image compared, 19 200 baud", 0);
    const Job floor = onFreshHcsim("bench-line-floor", options, [&](const std::string& port) {
      return referenceJob("floor", port, bytes);
    });
    std::printf(
        "  floor: a client that only sends each command and takes its reply whole from the terminal\n");
    printJob("floor", floor, 0);
    if (sumRounds > 1) compareSumsInRounds(sumRounds, options, bytes);
  }
  if (reading) {
    runAndPrint("read", {"--baud", "19200", "--image", imageFile}, bytes, "full read-back, 19 200 baud", 0);
  }
  if (unpaced) {
    // Under a second each, so a busy moment of the machine weighs: nine rounds, each pairing the
    // program with the reference right after it; the median of the paired ratios counts.
    constexpr int kRounds = 9;
    Job program, reference;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
      Job programRound, referenceRound;
      runBoth("read", {"--image", imageFile}, bytes, programRound, referenceRound);
      ratios.push_back(programRound.whole.wall / referenceRound.whole.wall);
      if (round == 0 || programRound.whole.wall < program.whole.wall) program = programRound;
      if (round == 0 || referenceRound.whole.wall < reference.whole.wall) reference = referenceRound;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("full read-back, unpaced (best of %d rounds)\n", kRounds);
    for (const auto& [who, job] : {std::pair{"program", &program}, std::pair{"reference", &reference}}) {
      std::printf("  %-9s %s  %8.3f s = %9.0f wire bytes/s  cpu %5.1f %%  wake-ups %7.0f /s\n", who,
                  job->ok ? "ok    " : "FAILED", job->whole.wall, kReadBackWireBytes / job->whole.wall,
                  100.0 * job->whole.cpu / job->whole.wall, job->whole.wakeUps / job->whole.wall);
    }
    const double middle = ratios[kRounds / 2];
    std::printf("  program / reference: median %.3f (rounds %.3f to %.3f; target <= 1.2: %s)\n", middle,
                ratios.front(), ratios.back(), middle <= 1.2 ? "met" : "MISSED");
  }
  return 0;
}
