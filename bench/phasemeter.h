#pragma once

#include <sys/resource.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/progressview.h"

// How live the program's event loop stays: the largest time during which it could not have
// handled a click. Every pass of the dispatcher and every event it delivers counts as handling;
// the time after "about to block" until the next of those is spent asleep in the event loop,
// where a click would have woken it, so it is not a gap.
class EventLoopWatch : public QObject {
 public:
  EventLoopWatch() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      live();
      m_asleep = true;
    });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { live(); });
    QCoreApplication::instance()->installEventFilter(this);
    restart();
  }
  ~EventLoopWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  void restart() {
    m_last = seconds(CLOCK_MONOTONIC);
    m_asleep = false;
    m_largestGap = 0;
  }
  double largestGapMs() const { return 1000.0 * m_largestGap; }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    live();
    return false;
  }

 private:
  void live() {
    const double now = seconds(CLOCK_MONOTONIC);
    if (!m_asleep) m_largestGap = std::max(m_largestGap, now - m_last);
    m_last = now;
    m_asleep = false;
  }

  double m_last = 0;
  bool m_asleep = false;
  double m_largestGap = 0;
};

// How much the machine itself stalls: a thread of its own sleeps 5 ms at a time and keeps the
// largest oversleep. An event-loop gap no longer than this one can have been the machine's
// alone. Its own processor time and wake-ups are not counted by PhaseMeter, which measures
// the main thread only.
class MachineStallWatch {
 public:
  MachineStallWatch() : m_thread([this] { watch(); }) {}
  ~MachineStallWatch() {
    m_stop = true;
    m_thread.join();
  }
  void restart() { m_largestNs = 0; }
  double largestStallMs() const { return m_largestNs / 1e6; }

 private:
  static constexpr long kSleepNs = 5'000'000;
  void watch() {
    while (!m_stop) {
      const double before = seconds(CLOCK_MONOTONIC);
      const timespec pause{0, kSleepNs};
      clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
      const long over = static_cast<long>((seconds(CLOCK_MONOTONIC) - before) * 1e9) - kSleepNs;
      if (over > m_largestNs) m_largestNs = over;
    }
  }

  std::atomic<bool> m_stop{false};
  std::atomic<long> m_largestNs{0};
  std::thread m_thread;
};

// Time, processor time and wake-ups (voluntary context switches: each time the process went to
// sleep and was woken) of the phases of one job, and of the whole.
class PhaseMeter {
 public:
  struct Figures {
    std::string phase;
    double wall = 0, cpu = 0;
    long wakeUps = 0;
    double largestGapMs = -1;    // -1: not watched (no event loop)
    double machineStallMs = -1;  // -1: not watched
  };

  explicit PhaseMeter(EventLoopWatch* watch = nullptr, MachineStallWatch* machine = nullptr)
      : m_watch(watch), m_machine(machine) {}

  // Ends the running phase, if any, and starts `phase`.
  void mark(const std::string& phase) {
    finish();
    m_current = {phase};
    m_start = now();
    if (m_watch) m_watch->restart();
    if (m_machine) m_machine->restart();
  }
  void finish() {
    if (m_current.phase.empty()) return;
    const Figures end = now();
    m_current.wall = end.wall - m_start.wall;
    m_current.cpu = end.cpu - m_start.cpu;
    m_current.wakeUps = end.wakeUps - m_start.wakeUps;
    if (m_watch) m_current.largestGapMs = m_watch->largestGapMs();
    if (m_machine) m_current.machineStallMs = m_machine->largestStallMs();
    m_phases.push_back(m_current);
    m_current = {};
  }
  const std::vector<Figures>& phases() const { return m_phases; }
  Figures whole() const {
    Figures all{"whole job"};
    for (const Figures& phase : m_phases) {
      all.wall += phase.wall;
      all.cpu += phase.cpu;
      all.wakeUps += phase.wakeUps;
      all.largestGapMs = std::max(all.largestGapMs, phase.largestGapMs);
      all.machineStallMs = std::max(all.machineStallMs, phase.machineStallMs);
    }
    return all;
  }

  // "  runs         412.31 s   cpu  0.21 %   wake-ups   7.5 /s   largest gap    3.2 ms"
  static void print(const char* who, const Figures& figures) {
    std::printf("  %-9s %-12s %8.2f s  cpu %5.2f %%  wake-ups %7.1f /s", who, figures.phase.c_str(),
                figures.wall, figures.wall > 0 ? 100.0 * figures.cpu / figures.wall : 0.0,
                figures.wall > 0 ? figures.wakeUps / figures.wall : 0.0);
    if (figures.largestGapMs >= 0) {
      std::printf("  largest gap %6.1f ms", figures.largestGapMs);
    } else {
      std::printf("  largest gap      -   ");
    }
    if (figures.machineStallMs >= 0) std::printf("  (machine stalled up to %.1f ms)", figures.machineStallMs);
    std::printf("\n");
  }

 private:
  static Figures now() {
    // The main thread's, where the program and the reference client run; the stall watch's
    // thread is left out.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    Figures figures;
    figures.wall = seconds(CLOCK_MONOTONIC);
    figures.cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    figures.wakeUps = usage.ru_nvcsw;
    return figures;
  }

  EventLoopWatch* m_watch;
  MachineStallWatch* m_machine;
  Figures m_current;
  Figures m_start;
  std::vector<Figures> m_phases;
};

// A progress view that tells the meter which phase the program is in, from the captions.
class PhaseView : public QuietProgress {
 public:
  explicit PhaseView(PhaseMeter& meter) : m_meter(meter) {}
  void setProgressText(const std::string& text) override {
    QuietProgress::setProgressText(text);
    static const std::pair<const char*, const char*> kPhases[] = {{"Erasing", "erase wait"},
                                                                  {"Programming Hand", "runs"},
                                                                  {"Verifying", "fast verify"},
                                                                  {"Reading", "read-back"}};
    for (const auto& [caption, phase] : kPhases) {
      if (text.rfind(caption, 0) == 0 && m_phase != phase) {
        m_phase = phase;
        m_meter.mark(phase);
      }
    }
  }

 private:
  PhaseMeter& m_meter;
  std::string m_phase;
};
