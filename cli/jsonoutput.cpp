/*
 * Turns the program's structures into the JSON objects that --json prints, and serializes progress
 * and result objects as compact single lines. Every string passes through jsonText, so bytes that
 * are not UTF-8 become Latin-1 text instead of failing. resultJsonLine adds the envelope fields to
 * whatever object a command has filled.
 */
#include "cli/jsonoutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <cmath>

#include "engine/history.h"
#include "engine/identification.h"
#include "engine/operationcontrol.h"
#include "engine/programstate.h"
#include "platform/qt/serialportlist.h"
#include "settings/versiontable.h"
#include "webupdate/catalogue.h"

namespace {

// The compact format puts no line breaks inside the object, which keeps each printed object on a
// single line.
std::string compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

QString jsonText(const std::string& text) {
  // A stateless decoder judges the whole string at once: one invalid byte anywhere makes the
  // entire text fall back to Latin-1, so a lone 0xE9 byte decodes as é rather than as a
  // replacement character.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject portJson(const SerialPortEntry& entry) {
  return {{"name", jsonText(entry.name)},
          {"device", jsonText(entry.device)},
          {"description", jsonText(entry.description)}};
}

QJsonObject handControlJson(const HandControlIdentity& identity) {
  return {{"answered", identity.answered},
          {"type", jsonText(identity.gHCType)},
          {"version", jsonText(versionText(identity.gHCMajor, identity.gHCMinor))},
          {"major", identity.gHCMajor},
          {"minor", identity.gHCMinor},
          {"csum", jsonText(identity.gHCCsum)}};
}

QJsonObject releaseJson(const FirmwareRelease& release) {
  return {{"csum", jsonText(release.csum)},
          {"known", release.known},
          {"type", jsonText(release.typeName)},
          {"version", jsonText(versionText(release.major, release.minor))},
          {"major", release.major},
          {"minor", release.minor}};
}

QJsonObject operationJson(const OperationResult& result) {
  QJsonArray differing;
  // Each uint32 address is widened to qint64, so values above the int range keep their value in
  // the array.
  for (uint32_t address : result.differingBlocks()) differing.append(static_cast<qint64>(address));
  return {{"outcome", jsonText(OperationControl::outcomeText(result))},
          {"clean", result.clean()},
          {"written", result.written()},
          {"comparison_finished", result.comparisonFinished()},
          {"stopped_by_user", result.stoppedByUser()},
          {"link_lost", result.linkLost},
          {"blocks_compared", result.comparison.blocksCompared},
          {"differing_blocks", differing}};
}

QJsonObject historyJson(const std::string& line) {
  QJsonObject object{{"line", jsonText(line)}};
  const std::vector<std::string> fields = historyFields(line);
  // Anything other than six fields, such as a cut-short line with four, leaves only the raw line;
  // the names are matched to the fields by position.
  if (fields.size() != 6) return object;
  const char* names[] = {"when", "port", "hand_control", "operation", "outcome", "duration"};
  for (size_t i = 0; i < fields.size(); ++i) object.insert(names[i], jsonText(fields[i]));
  return object;
}

QJsonObject catalogueEntryJson(const WebFileEntry& entry) {
  return {{"name", jsonText(entry.Name)},
          {"file", jsonText(entry.Name + "." + entry.Ext)},
          {"date", jsonText(entry.Date)},
          {"size", entry.Size},
          {"description", jsonText(Console::plainLines(entry.Description))},
          {"local", entry.Local},
          {"online", entry.Online}};
}

std::string progressJsonLine(const std::string& text, int percent, double fraction,
                             std::optional<double> bytesPerSecond, std::optional<int64_t> remainingSeconds) {
  QJsonObject object{
      {"event", "progress"}, {"text", jsonText(text)}, {"percent", percent}, {"fraction", fraction}};
  // A default QJsonValue is null, which is how an unknown speed or remaining time appears; a known
  // speed is rounded to a whole number.
  object.insert("bytes_per_second", bytesPerSecond ? QJsonValue(std::round(*bytesPerSecond)) : QJsonValue());
  object.insert("remaining_seconds",
                remainingSeconds ? QJsonValue(static_cast<qint64>(*remainingSeconds)) : QJsonValue());
  return compact(object);
}

std::string resultJsonLine(QJsonObject fields, const std::string& command, int exitCode,
                           const std::vector<Console::Message>& messages) {
  QJsonArray said;
  for (const Console::Message& message : messages) {
    said.append(
        QJsonObject{{"level", message.warning ? "warning" : "info"}, {"text", jsonText(message.text)}});
  }
  // insert replaces an existing key, so these four always win over same-named fields a command put
  // into its object; messages keep the order in which the console stored them.
  fields.insert("event", "result");
  fields.insert("command", jsonText(command));
  fields.insert("exit_code", exitCode);
  fields.insert("messages", said);
  return compact(fields);
}
