#pragma once

#include <time.h>

#include <cstdio>
#include <string>

#include "platform/progressview.h"
#include "platform/prompter.h"

// What every benchmark needs around the engine: a prompter for questions that mean the run went
// wrong, a progress view that only counts, and the clocks.

// Prints the question and takes the answer that ends the operation.
class BenchPrompter : public Prompter {
 public:
  BenchPrompter() : Prompter("Pylorn") {}
  int shown = 0;

 protected:
  PromptAnswer show(const Prompt& prompt) override {
    ++shown;
    std::fprintf(stderr, "prompt: %s\n", prompt.text.c_str());
    switch (prompt.buttons) {
      case PromptButtons::OK:
        return PromptAnswer::OK;
      case PromptButtons::YesNo:
        return PromptAnswer::No;
      default:
        return PromptAnswer::Cancel;
    }
  }
};

class QuietProgress : public ProgressView {
 public:
  void setProgressText(const std::string&) override { ++redraws; }
  void setProgressFraction(double) override {}
  void setCaption(const std::string&) override {}
  int redraws = 0;
};

// Seconds on `clock` (CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID).
inline double seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
