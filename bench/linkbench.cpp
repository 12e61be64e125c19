// How much processor time the serial link uses while it waits on the hand control, as a
// fraction of one core: during a 5 s wait for a silent hand control, and during a 64 KB program
// run at 19 200 baud through hcsim. Both should stay well under 2 %.
#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "engine/firmwareimage.h"
#include "engine/link.h"
#include "platform/qt/eventloop.h"
#include "platform/qt/qthost.h"
#include "platform/qt/qtserialport.h"
#include "support/hcsimprocess.h"

namespace {

// Reads the given clock as seconds in a double; the monotonic clock gives wall time and the
// process CPU clock this process's processor time.
double seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts only children that have ended and been waited for, so hcsim's share shows up only after
// it stops; that is why pacedRun reads it again after hcsim.stop().
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Both clocks start when it is constructed, so create it just before the timed work.
struct Measure {
  double wall = seconds(CLOCK_MONOTONIC);
  double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);

  void print(const char* what, bool ok) const {
    const double wallUsed = seconds(CLOCK_MONOTONIC) - wall;
    const double cpuUsed = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    // The share of one core is cpu over wall: 0.05 s of processor time in a 5 s wait prints 1.00
    // %.
    std::printf("%-44s %s  wall %7.2f s  cpu %6.3f s  = %5.2f %% of one core\n", what,
                ok ? "ok    " : "FAILED", wallUsed, cpuUsed, 100.0 * cpuUsed / wallUsed);
  }
};

bool silentWait() {
  HcsimProcess hcsim("bench-silent");
  if (!hcsim.start({"--silent"})) return false;
  QtSerialPort port;
  QtHost host;
  HandControlLink link(port, host);
  if (!link.openPort(hcsim.port())) return false;
  std::string reply;
  Measure measure;
  // The silent simulator never replies, so the call should run out its 5000 ms timeout; an answer
  // counts as failure.
  const bool answered = link.SendCommand("@@100XXXXXX", 0, 5000, 1, reply) == LinkOutcome::Answered;
  measure.print("5 s wait for a silent hand control", !answered);
  return true;
}

bool pacedRun() {
  HcsimProcess hcsim("bench-run");
  if (!hcsim.start({"--baud", "19200", "--erase-ms", "100"})) return false;
  QtSerialPort port;
  QtHost host;
  HandControlLink link(port, host);
  // The erase happens before the measure starts, so its wait is not counted.
  if (!link.openPort(hcsim.port()) || link.EraseFlash() != LinkOutcome::Answered) return false;
  FirmwareImage image;
  // The loop fills 0x10000 bytes, which is 64 KB, with a varying, non-blank pattern.
  for (uint32_t i = 0; i < 0x10000; ++i) image.set(i, static_cast<uint8_t>(i * 7 + i / 256));
  const double simCpuBefore = childrenCpuSeconds();
  Measure measure;
  bool ok = link.selectPage(HandControlLink::pageOf(0)) == LinkOutcome::Answered &&
            link.sendProgramRun(0, 256) == LinkOutcome::Answered;
  // 256 blocks of 256 bytes cover the 64 KB, and the loop stops at the first block that is not
  // answered.
  for (int block = 0; ok && block < 256; ++block)
    ok = link.SendBlockData(image, 0, block) == LinkOutcome::Answered;
  std::string reply;
  ok = ok && link.ReadResponse(5000, reply) == LinkOutcome::Answered;
  measure.print("64 KB program run at 19 200 baud (hcsim)", ok);
  link.closePort();
  hcsim.stop();
  std::printf("%-44s cpu %6.3f s (the simulator, for comparison)\n", "", childrenCpuSeconds() - simCpuBefore);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  useQtEventLoop();
  QCoreApplication app(argc, argv);
  const bool runOnly = argc > 1 && std::string(argv[1]) == "--silent-only";
  // A false return from either helper means the simulator or its port could not be set up.
  if (!silentWait() || (!runOnly && !pacedRun())) {
    std::fprintf(stderr, "could not start %s\n", HcsimProcess::program().c_str());
    return 1;
  }
  return 0;
}
