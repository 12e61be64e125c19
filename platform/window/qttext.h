#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one way the program's text reaches a widget. The program's own text is single-byte
// ISO-8859-1 (one byte, one character), with CR LF line ends; file names are whatever the file
// system holds, in the locale's encoding.

// Single-byte text as Qt holds it.
QString latin1Text(std::string_view text);

// Single-byte text with CR LF (or CR) line ends as a text box shows it, with LF line ends.
QString shownText(std::string_view text);

// A file name as the user sees it: the one decoding for the firmware list, the status report,
// the program page and the web updates grid.
QString fileNameText(const std::string& name);

// What a widget holds, back as the program's single-byte text.
std::string latin1String(const QString& text);
