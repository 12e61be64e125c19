#include "engine/history.h"

#include <fstream>

#include "platform/files.h"
#include "text/text.h"

std::string historyLine(const HistoryRecord& r) {
  return r.when + " | " + r.port + " | " + r.handControl + " | " + r.operation + " | " + r.outcome + " | " +
         r.duration;
}

bool appendHistory(const std::string& folder, const HistoryRecord& record) {
  if (folder.empty()) return false;
  return appendLine(folder + "/" + kHistoryFile, historyLine(record));
}

std::vector<std::string> historyLines(const std::string& folder) {
  std::vector<std::string> lines;
  std::ifstream file(folder + "/" + kHistoryFile, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string lastOperationOn(const std::string& folder, const std::string& csum) {
  if (csum.empty()) return {};
  const std::string wanted = "CSUM " + upperCase(csum);
  const std::vector<std::string> lines = historyLines(folder);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (upperCase(*line).find(wanted) != std::string::npos) return *line;
  }
  return {};
}

std::string durationText(int64_t milliseconds) {
  const int64_t seconds = (milliseconds + 500) / 1000;
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  const int64_t minutes = seconds / 60 % 60;
  return std::to_string(seconds / 3600) + " h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) +
         " min";
}
