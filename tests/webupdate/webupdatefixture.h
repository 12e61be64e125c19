#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag/tracefile.h"
#include "platform/progressview.h"
#include "platform/qt/qthost.h"
#include "settings/versiontable.h"
#include "support/localserver.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"
#include "webupdate/webupdatesession.h"

namespace webtest {

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Lines joined by CR LF, the last without one (a final CR LF would add an empty description line).
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

// 00:00:00 local time of a day, as the file system keeps it.
inline std::time_t localMidnight(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

inline std::time_t modifiedTime(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : -1;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Every byte value, and line ends that a text write would change.
inline std::string binaryContent(size_t size) {
  std::string content;
  for (size_t i = 0; i < size; ++i) content += static_cast<char>((i * 7 + 13) % 256);
  return content + "\r\n\n\r\0end";
}

}  // namespace webtest

// Keeps every label text and bar fraction it was shown.
class RecordingView : public ProgressView {
 public:
  void setProgressText(const std::string& text) override { texts.push_back(text); }
  void setProgressFraction(double fraction) override { fractions.push_back(fraction); }
  void setCaption(const std::string&) override {}

  std::vector<std::string> texts;
  std::vector<double> fractions;
};

// A program folder, an update server on 127.0.0.1 serving another folder under /files, and the
// seams the web updates use. The program is "Pylorn" 1.0.0; starting a script only records it.
class WebUpdateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started()) << "python3 test server did not start";
    settings.DomainName = server.address();
    settings.DomainPath = "/files";
    settings.DomainDir = "/catalogue.txt";
    settings.gURL = settings.gDefaultURL = "updates.example/files/catalogue.txt";
  }

  // The catalogue the server offers, lines separated by CR LF.
  void serveCatalogue(const std::vector<std::string>& lines) {
    serve("catalogue.txt", webtest::crlfLines(lines));
  }
  void serve(const std::string& name, const std::string& content) {
    webtest::writeFile(root.path(name), content);
  }
  void onDisk(const std::string& name, const std::string& content) {
    webtest::writeFile(program.path(name), content);
  }
  std::string fromDisk(const std::string& name) const { return webtest::readFile(program.path(name)); }

  WebUpdateContext context() {
    WebUpdateEnvironment environment;
    environment.folder = program.folder().string();
    environment.ownName = "Pylorn";
    environment.version = {1, 0, 0};
    environment.timeouts = {3000, 2000};
    environment.installed = installedAsPackage;
    environment.start = [this](const std::vector<std::string>& command, const std::string& folder) {
      started.push_back(command);
      startedIn = folder;
      return startSucceeds;
    };
    return WebUpdateContext{settings, versions, host, prompter, trace, environment};
  }

  bool installedAsPackage = false;
  ScratchFolder root;
  ScratchFolder program;
  LocalServer server{root.folder().string()};
  QtHost host;
  ScriptedPrompter prompter;
  TraceFile trace;
  AppSettings settings;
  VersionTable versions;
  std::vector<std::vector<std::string>> started;
  std::string startedIn;
  bool startSucceeds = true;
};
