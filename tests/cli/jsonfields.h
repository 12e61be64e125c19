#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The field names pylorn-cli --json promises (pylorn-cli(1), JSON OUTPUT): a script may rely on
// every one of them, so each object is checked against its list, no field more or less.
namespace jsonfields {

using Fields = std::set<std::string>;

inline const Fields kResult = {"event", "command", "exit_code", "messages"};
inline const Fields kMessage = {"level", "text"};
inline const Fields kPort = {"name", "device", "description"};
inline const Fields kHandControl = {"answered", "type", "version", "major", "minor", "csum"};
inline const Fields kRelease = {"csum", "known", "type", "version", "major", "minor"};
inline const Fields kOperation = {"outcome",         "clean",     "written",         "comparison_finished",
                                  "stopped_by_user", "link_lost", "blocks_compared", "differing_blocks"};
inline const Fields kHistory = {"when", "port", "hand_control", "operation", "outcome", "duration", "line"};
inline const Fields kCatalogueFile = {"name", "file", "date", "size", "description", "local", "online"};
inline const Fields kProgress = {
    "event", "text", "percent", "fraction", "bytes_per_second", "remaining_seconds"};

inline Fields operator+(Fields fields, const Fields& more) {
  fields.insert(more.begin(), more.end());
  return fields;
}

inline Fields keysOf(const QJsonObject& object) {
  Fields keys;
  for (const QString& key : object.keys()) keys.insert(key.toStdString());
  return keys;
}

inline std::string joined(const Fields& fields) {
  std::string text;
  for (const std::string& field : fields) text += field + " ";
  return text;
}

// Checks that `object` has exactly `fields`.
inline void expectFields(const QJsonObject& object, const Fields& fields, const std::string& what) {
  EXPECT_EQ(joined(keysOf(object)), joined(fields)) << what;
}

// Each line of `output` as a JSON object; a line that is no JSON object fails the test.
inline std::vector<QJsonObject> objectsIn(const std::string& output) {
  std::vector<QJsonObject> objects;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_TRUE(document.isObject()) << "not a JSON object: " << line;
    objects.push_back(document.object());
  }
  return objects;
}

// The one result object that --json prints, checked with the fields every result has plus
// `fields`, and its exit code against the process's.
inline QJsonObject resultIn(const std::string& output, const Fields& fields, int exitCode) {
  const std::vector<QJsonObject> objects = objectsIn(output);
  EXPECT_EQ(objects.size(), 1u) << output;
  if (objects.empty()) return {};
  const QJsonObject result = objects.back();
  expectFields(result, kResult + fields, "the result");
  EXPECT_EQ(result["event"].toString().toStdString(), "result");
  EXPECT_EQ(result["exit_code"].toInt(-1), exitCode);
  for (const QJsonValue& message : result["messages"].toArray())
    expectFields(message.toObject(), kMessage, "a message");
  return result;
}

}  // namespace jsonfields
