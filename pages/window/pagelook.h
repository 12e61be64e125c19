#pragma once

#include <QRect>
#include <QString>
#include <string>

#include "platform/window/qttext.h"

class QLabel;
class QPushButton;
class QPlainTextEdit;
class QWidget;

// The look shared by the port and firmware pages: white labels on a grey page, geometry given
// in twips (15 to a pixel), and text boxes that show the program's CR LF text.

// A rectangle given in twips, in pixels.
QRect twipsRect(int left, int top, int width, int height);

// Gives `page` its fixed size in twips and the grey background.
void makeGreyPage(QWidget& page, int widthTwips, int heightTwips);

// The pages' controls were laid out for a small 8-point font; gives `page` that font.
void useSmallPageFont(QWidget& page);

// A button of the page in Arial 8 pt at `geometry` (pixels). It never becomes the default
// button: Enter belongs to the frame.
QPushButton* makePageButton(QWidget* page, const char* caption, const QRect& geometry);

// A plain-text label in white on the page's grey, at `geometry` (pixels).
QLabel* makeWhiteLabel(QWidget* page, const QRect& geometry);

// Makes `label`'s font smaller, down to 7 points, until its text fits its
// height: fonts differ from desktop to desktop, and the page's size is fixed.
void fitTextToLabel(QLabel* label);

// Shows `text` (single-byte text with CR LF line ends) in `box` and repaints it at once, so it
// is seen before the work that follows.
void showText(QPlainTextEdit* box, const std::string& text);

// Makes `box`'s font smaller than its page's, down to 7 points, until every line of its text
// shows without scrolling: the status report must be read whole at a glance.
void fitTextToBox(QPlainTextEdit* box);

// Shows the status report `report` in `box`: its "File: " line names `fileName` in the file
// names' decoding, the rest is single-byte text like any other.
void showStatusReport(QPlainTextEdit* box, const std::string& report, const std::string& fileName);
