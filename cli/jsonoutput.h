#pragma once

#include <QJsonObject>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"

struct FirmwareRelease;
struct HandControlIdentity;
struct OperationResult;
struct SerialPortEntry;
struct WebFileEntry;

// What --json prints: one object per command on one line of standard output, and with
// --json-progress one object per progress line before it. The field names are part of the
// program's interface for scripts (pylorn-cli(1), JSON OUTPUT): add fields, never rename one.

// {"name", "device", "description"}.
QJsonObject portJson(const SerialPortEntry& entry);
// {"answered", "type", "version", "major", "minor", "csum"} of the attached hand control.
QJsonObject handControlJson(const HandControlIdentity& identity);
// {"csum", "known", "type", "version", "major", "minor"} of a firmware file.
QJsonObject releaseJson(const FirmwareRelease& release);
// {"outcome", "clean", "written", "comparison_finished", "stopped_by_user", "link_lost",
//  "blocks_compared", "differing_blocks"} (differing blocks as image addresses).
QJsonObject operationJson(const OperationResult& result);
// {"when", "port", "hand_control", "operation", "outcome", "duration", "line"}; a line that does
// not have the six fields gives only "line".
QJsonObject historyJson(const std::string& line);
// {"name", "file", "date", "size", "description", "local", "online"}.
QJsonObject catalogueEntryJson(const WebFileEntry& entry);

// {"event": "progress", "text", "percent", "fraction", "bytes_per_second", "remaining_seconds"}
// (the last two null while unknown), as one line without its line end.
std::string progressJsonLine(const std::string& text, int percent, double fraction,
                             std::optional<double> bytesPerSecond, std::optional<int64_t> remainingSeconds);

// `fields` with {"event": "result", "command", "exit_code", "messages": [{"level", "text"}]}
// added, as one line without its line end.
std::string resultJsonLine(QJsonObject fields, const std::string& command, int exitCode,
                           const std::vector<Console::Message>& messages);

// The program's text as a JSON string: UTF-8 when it is, else the single-byte text of the
// settings and the catalogue (ISO-8859-1).
QString jsonText(const std::string& text);
