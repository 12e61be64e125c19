// hcsim: a simulated hand control in its bootloader, served on a pseudo-terminal, so the real
// program and its serial code can be run and tested without the device.
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tools/hcsim/bootloader.h"
#include "tools/hcsim/ptydevice.h"
#include "tools/hcsim/replayedhandcontrol.h"
#include "tools/hcsim/sampleimage.h"

namespace {

// Printed to stdout for --help and to stderr after a parse error; each fault flag maps to one
// Bootloader fault setter in configure().
const char kUsage[] =
    "usage: hcsim [options]\n"
    "  Serves a simulated hand control on a pseudo-terminal and prints its path when ready.\n"
    "  --link PATH            symbolic link to the terminal (e.g. DIR/ports/COM1), removed at exit\n"
    "  --ready-file FILE      write the terminal's path to FILE once it is ready\n"
    "  --baud N               pace the line at N baud (default: as fast as bytes come)\n"
    "  --erase-ms N           time an erase takes (default 3000)\n"
    "  --block-program-us N   time the device spends per programmed block (default 0)\n"
    "  --xoff-threshold N     input backlog above which the device sends XOFF (default 64)\n"
    "  --image FILE           preload flash from a 1 MB firmware image\n"
    "  --log FILE             JSON lines, one per command received\n"
    "  --dump FILE            write the flash (1 MB, image order) there at exit\n"
    "  --replay FILE          play the hand control's side of a line recording (pylorn-cli\n"
    "                         --record): each recorded reply once what was sent before it has\n"
    "                         arrived, the line lost where it was; faults and --image do not apply\n"
    "faults:\n"
    "  --silent  --drop-every N  --status-length N  --no-terminator  --lower-case\n"
    "  --unacknowledged-runs N (-1: all)  --corrupt-block ADDR  --flip-on-write ADDR\n"
    "  --stray-hex HEX        bytes sent before every reply\n"
    "  --hang-up-after-commands N   close the terminal when command N+1 arrives (a pulled cable)\n"
    "  hcsim --make-image FILE --csum HHHH [--seed N] [--full]   write a sample firmware image and\n"
    "                         exit (--full: every block that is programmed holds data)\n";

// Defaults follow the device's own: statusLength comes from the command table, csum -1 means not
// given (which --make-image refuses), and hangUpAfter -1 means never.
struct Options {
  std::string link, readyFile, image, log, dump, makeImage, strayHex, replay;
  int baud = 0;
  int eraseMs = 3000;
  long blockProgramUs = 0;
  int xoffThreshold = 64;
  long csum = -1;
  unsigned seed = 1;
  bool silent = false, noTerminator = false, lowerCase = false, full = false;
  int hangUpAfter = -1;
  int dropEvery = 0, statusLength = Bootloader::kStatusLength, unacknowledgedRuns = 0;
  std::vector<uint32_t> corruptBlocks, flipOnWrite;
};

// Self-pipe: the signal handler writes to [1], and the read end [0] is handed to the serve loop so
// that a signal can end it.
int stopPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  // write() is one of the few calls allowed inside a signal handler; its result is ignored because
  // a full pipe already holds a pending stop byte.
  [[maybe_unused]] ssize_t ignored = write(stopPipe[1], &byte, 1);
}

// Number in `base`, the whole text; false when it is not one.
bool parseNumber(const char* text, int base, long& value) {
  char* end = nullptr;
  errno = 0;
  // errno catches out-of-range values, and the end checks reject empty text and trailing
  // characters, so both "12x" and "" fail.
  value = std::strtol(text, &end, base);
  return errno == 0 && end != text && *end == '\0';
}

bool parseOptions(int argc, char** argv, Options& options) {
  struct Flag {
    const char* name;
    bool takesValue;
    std::function<bool(const char*)> set;
  };
  // Each helper returns a setter bound by reference to an Options field; options outlives the
  // flags table, so the references stay valid.
  auto text = [](std::string& field) {
    return [&field](const char* value) {
      field = value;
      return true;
    };
  };
  auto number = [](auto& field, int base = 10) {
    return [&field, base](const char* value) {
      long parsed = 0;
      if (!parseNumber(value, base, parsed)) return false;
      field = static_cast<std::remove_reference_t<decltype(field)>>(parsed);
      return true;
    };
  };
  // Returns the result of the assignment, true, so an on/off flag never fails.
  auto on = [](bool& field) { return [&field](const char*) { return field = true; }; };
  auto address = [](std::vector<uint32_t>& list) {
    return [&list](const char* value) {
      long parsed = 0;
      // Addresses are hexadecimal image addresses inside the 1 MB flash, 0 to 0xFFFFF.
      if (!parseNumber(value, 16, parsed) || parsed < 0 || parsed >= Bootloader::kImageSize) return false;
      list.push_back(uint32_t(parsed));
      return true;
    };
  };
  const std::vector<Flag> flags = {
      {"link", true, text(options.link)},
      {"ready-file", true, text(options.readyFile)},
      {"baud", true, number(options.baud)},
      {"erase-ms", true, number(options.eraseMs)},
      {"block-program-us", true, number(options.blockProgramUs)},
      {"xoff-threshold", true, number(options.xoffThreshold)},
      {"image", true, text(options.image)},
      {"log", true, text(options.log)},
      {"dump", true, text(options.dump)},
      {"replay", true, text(options.replay)},
      {"silent", false, on(options.silent)},
      {"drop-every", true, number(options.dropEvery)},
      {"status-length", true, number(options.statusLength)},
      {"no-terminator", false, on(options.noTerminator)},
      {"lower-case", false, on(options.lowerCase)},
      {"unacknowledged-runs", true, number(options.unacknowledgedRuns)},
      {"corrupt-block", true, address(options.corruptBlocks)},
      {"flip-on-write", true, address(options.flipOnWrite)},
      {"stray-hex", true, text(options.strayHex)},
      {"hang-up-after-commands", true, number(options.hangUpAfter)},
      {"make-image", true, text(options.makeImage)},
      {"csum", true, number(options.csum, 16)},
      {"seed", true, number(options.seed)},
      {"full", false, on(options.full)},
  };
  std::vector<option> longOptions;
  for (size_t i = 0; i < flags.size(); ++i) {
    // getopt_long returns the flag's own index, so the loop finds the setter without comparing
    // names.
    longOptions.push_back(
        {flags[i].name, flags[i].takesValue ? required_argument : no_argument, nullptr, int(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  int index;
  // The empty short-option string means only long options exist.
  while ((index = getopt_long(argc, argv, "", longOptions.data(), nullptr)) != -1) {
    // Unknown options and missing values come back as '?' or ':', both beyond the table's 24
    // indices, so parsing stops with false.
    if (index < 0 || size_t(index) >= flags.size()) return false;
    if (!flags[size_t(index)].set(optarg)) {
      std::cerr << "hcsim: bad value for --" << flags[size_t(index)].name << ": " << optarg << "\n";
      return false;
    }
  }
  // The CSUM is a 16-bit word, so --csum 10000 fails here.
  if (options.csum > 0xFFFF) return false;
  // Leftover positional arguments make the command line invalid.
  return optind == argc;
}

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c > 0x7E) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string jsonLine(const CommandRecord& record) {
  char time[32];
  // Microseconds are written as milliseconds with three decimals: 1234567 becomes 1234.567.
  std::snprintf(time, sizeof time, "%.3f", double(record.timeUs) / 1000.0);
  std::string line = std::string("{\"time_ms\":") + time + ",\"command\":" + jsonText(record.text) +
                     ",\"page\":" + std::to_string(record.page);
  // Offset, count and blocks are written only for program runs, where count is set.
  if (record.isRun()) {
    line += ",\"offset\":" + std::to_string(record.offset) + ",\"count\":" + std::to_string(record.count) +
            ",\"blocks\":" + std::to_string(record.blocks);
  }
  line += std::string(",\"answered\":") + (record.answered ? "true" : "false");
  if (!record.known) line += ",\"known\":false";
  return line + "}\n";
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads the whole file; checking its size is left to loadImage().
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Written under a temporary name and renamed, so a reader never sees half a file.
bool writeFile(const std::string& path, const void* data, size_t size) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(static_cast<const char*>(data), std::streamsize(size))) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool configure(const Options& options, Bootloader& device) {
  device.setEraseMs(options.eraseMs);
  device.setBlockProgramUs(options.blockProgramUs);
  device.silence(options.silent);
  device.dropReplyEvery(options.dropEvery);
  device.statusLength(options.statusLength);
  device.omitTerminator(options.noTerminator);
  device.lowerCaseHex(options.lowerCase);
  device.leaveRunsUnacknowledged(options.unacknowledgedRuns);
  // This also resets the command counter, so N counts commands from startup.
  device.hangUpAfterCommands(options.hangUpAfter);
  for (uint32_t address : options.corruptBlocks) device.corruptBlock(address);
  for (uint32_t address : options.flipOnWrite) device.flipOnWrite(address);
  std::string stray;
  // Two hex digits make one byte; a trailing odd digit is dropped.
  for (size_t i = 0; i + 1 < options.strayHex.size(); i += 2) {
    stray += char(std::strtol(options.strayHex.substr(i, 2).c_str(), nullptr, 16));
  }
  device.strayBytesBeforeReplies(stray);
  if (options.image.empty()) return true;
  std::vector<uint8_t> image;
  // The image is loaded last and through setFlashAt(), so the flip-on-write fault does not alter
  // it.
  if (!readFile(options.image, image) || !device.loadImage(image)) {
    std::cerr << "hcsim: " << options.image << " is not a 1 MB firmware image\n";
    return false;
  }
  return true;
}

bool makeLink(const std::string& link, const std::string& target) {
  std::error_code error;
  const std::filesystem::path path(link);
  // Errors in creating the directories are left for symlink() to report.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // Only an old symbolic link is replaced; a regular file in the way makes symlink() fail.
  if (std::filesystem::is_symlink(path, error)) std::filesystem::remove(path, error);
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::cerr << "hcsim: cannot link " << link << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

void removeLink(const std::string& link, const std::string& target) {
  std::error_code error;
  // The link is removed only while it still points at this run's terminal, so a link another
  // instance has since taken over stays.
  if (std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == target) {
    std::filesystem::remove(link, error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Asked for, the usage is an answer rather than an error.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    // Exit code 2 means a usage error and 1 a failure at run time.
    return 2;
  }
  // Making an image is a separate mode that exits before any terminal is opened.
  if (!options.makeImage.empty()) {
    if (options.csum < 0) {
      std::cerr << "hcsim: --make-image needs --csum\n";
      return 2;
    }
    const auto image = options.full ? makeFullSampleImage(uint16_t(options.csum), options.seed)
                                    : makeSampleImage(uint16_t(options.csum), options.seed);
    return writeFile(options.makeImage, image.data(), image.size()) ? 0 : 1;
  }

  Bootloader device;
  if (!configure(options, device)) return 1;
  std::ofstream log;
  if (!options.log.empty()) {
    log.open(options.log, std::ios::trunc);
    // Each line is flushed so that a reader of the log sees every command as soon as it completes.
    device.onCommandDone([&log](const CommandRecord& record) { log << jsonLine(record) << std::flush; });
  }

  // A replay answers as recorded; the simulated device beside it only hears, for the log and dump.
  std::unique_ptr<ReplayedHandControl> replay;
  if (!options.replay.empty()) {
    const LineRecording recording = readLineRecording(options.replay);
    if (!recording.error.empty()) {
      std::cerr << "hcsim: " << recording.error << "\n";
      return 1;
    }
    // device is declared before replay, so it is destroyed after it and outlives the pointer
    // handed over here.
    replay = std::make_unique<ReplayedHandControl>(recording.events, &device);
  }
  // The line talks to the replay when there is one, and otherwise directly to the simulated
  // device.
  PtyDevice line(replay ? static_cast<LineDevice&>(*replay) : device);
  line.setBaud(options.baud);
  line.setXoffThreshold(options.xoffThreshold);
  std::string error;
  if (!line.open(error)) {
    std::cerr << "hcsim: " << error << "\n";
    return 1;
  }
  if (!options.link.empty() && !makeLink(options.link, line.slavePath())) return 1;

  // The pipe and the handlers are set up before the path is announced, so a signal sent once the
  // path is out reaches onSignal rather than the default action.
  if (pipe(stopPipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  const std::string ready = line.slavePath() + "\n";
  // The ready file is written under a temporary name and renamed, so a watcher never reads half a
  // path.
  if (!options.readyFile.empty()) writeFile(options.readyFile, ready.data(), ready.size());
  std::cout << ready << std::flush;

  line.serve(stopPipe[0]);

  // Without this, a run cut off in the middle of its data would never reach the log.
  device.finishPendingRecord();
  if (replay && !replay->divergence().empty()) std::cerr << "hcsim: " << replay->divergence() << "\n";
  // A divergence or an unfinished recording is reported but leaves the exit status unchanged.
  if (replay && replay->divergence().empty() && !replay->finished())
    std::cerr << "hcsim: the session ended before the recording did\n";
  // The link is removed before the dump, so the port disappears even when the dump fails.
  if (!options.link.empty()) removeLink(options.link, line.slavePath());
  if (!options.dump.empty()) {
    const auto image = device.image();
    // The dump is in image order, so it compares byte for byte with a firmware file.
    if (!writeFile(options.dump, image.data(), image.size())) {
      std::cerr << "hcsim: cannot write " << options.dump << "\n";
      return 1;
    }
  }
  return 0;
}
