/*
 * Converts between the program's single-byte text and Qt strings, one byte per character each way.
 */
#include "platform/window/qttext.h"

#include <QFile>

QString latin1Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownText(std::string_view text) {
  QString shown = latin1Text(text);
  // CR LF goes first; replacing lone CRs first would turn each CR LF into two line ends.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QString fileNameText(const std::string& name) { return QFile::decodeName(name.c_str()); }

std::string latin1String(const QString& text) { return text.toLatin1().toStdString(); }
