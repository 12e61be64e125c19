/*
 * Composes the notice shown when a signal asks the running operation to stop: the signal's name,
 * followed by one of three fixed sentences chosen by the request and by `reading`.
 */
#include "pages/stopnotice.h"

#include <csignal>

namespace {

constexpr char kProgrammingStops[] =
    ": programming stops before its next run of blocks. The hand control then stays in\r\n"
    "programming mode, and its firmware is unusable until it is programmed again.";
constexpr char kVerifyingStops[] = ": the verification stops before the next block.";
constexpr char kReadingStops[] = ": reading stops before the next block; nothing is saved.";

}  // namespace

std::string stopNotice(int signal, StopRequest request, bool reading) {
  if (request == StopRequest::Nothing) return {};
  // Every signal other than SIGTERM and SIGHUP is named Ctrl+C.
  const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "Ctrl+C";
  // A verification request says either reading or verifying; any other request that is not Nothing
  // gets the programming text.
  if (request == StopRequest::Verification)
    return name + std::string(reading ? kReadingStops : kVerifyingStops);
  std::string text = name + std::string(kProgrammingStops);
  // The signal's usual meaning is back for its second arrival.
  if (signal == SIGINT) text += "\r\nPress Ctrl+C again to end at once.";
  return text;
}
