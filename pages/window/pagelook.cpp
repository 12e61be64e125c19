/*
 * Gives the port and firmware pages a common look. It converts twip geometry to pixels and builds
 * grey fixed-size pages, white plain-text labels and small Arial buttons that never become the
 * default. It shrinks fonts in half-point steps, down to 7 points, until text fits its fixed-size
 * control. The showing functions convert the program's single-byte CR LF text with shownText, and
 * the status report's file name with fileNameText, then repaint at once.
 */
#include "pages/window/pagelook.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

namespace {

constexpr double kTwipsPerPixel = 15.0;

// Rounds to the nearest pixel: 8760 twips give 584 pixels; 100 twips give 6.67, which rounds to 7.
int pixels(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

}  // namespace

// Each value is rounded on its own, so the right edge may differ by a pixel from converting left +
// width as one value.
QRect twipsRect(int left, int top, int width, int height) {
  return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

void makeGreyPage(QWidget& page, int widthTwips, int heightTwips) {
  page.setFixedSize(pixels(widthTwips), pixels(heightTwips));
  page.setAutoFillBackground(true);
  QPalette grey = page.palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  page.setPalette(grey);
}

QLabel* makeWhiteLabel(QWidget* page, const QRect& geometry) {
  auto* label = new QLabel(page);
  label->setGeometry(geometry);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  return label;
}

namespace {

bool textFits(const QLabel* label) {
  // A wrapping label is judged by the height it needs at its current width; a single-line label
  // must fit both its width and its height.
  if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
  const QSize size = QFontMetrics(label->font()).size(0, label->text());
  return size.width() <= label->width() && size.height() <= label->height();
}

}  // namespace

void useSmallPageFont(QWidget& page) {
  QFont small = page.font();
  small.setPointSize(8);
  page.setFont(small);
}

QPushButton* makePageButton(QWidget* page, const char* caption, const QRect& geometry) {
  auto* button = new QPushButton(QString::fromLatin1(caption), page);
  button->setGeometry(geometry);
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(8);
  button->setFont(arial);
  // A caption wider than its button would lose letters at both ends: fonts differ from desktop
  // to desktop, so the font gives way before the text does.
  while (button->sizeHint().width() > geometry.width() && arial.pointSizeF() > 7.0) {
    arial.setPointSizeF(arial.pointSizeF() - 0.5);
    button->setFont(arial);
  }
  button->setAutoDefault(false);
  return button;
}

void fitTextToLabel(QLabel* label) {
  QFont font = label->font();
  // The loop starts from the label's current font, so a second call continues from where the first
  // stopped rather than from the page's size.
  while (!textFits(label) && font.pointSizeF() > 7.0) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
  }
}

void fitTextToBox(QPlainTextEdit* box) {
  // Every call restarts from the parent page's font, so a box shrunk for a long report grows back
  // for a shorter one; the box must have a parent.
  QFont font = box->parentWidget()->font();
  box->setFont(font);
  // Measured as the box lays its lines out, wrapped lines and the empty last one included.
  QTextDocument* document = box->document();
  auto fits = [&] {
    // Adds the top and bottom document margins to every block's laid-out height and compares the
    // total with the box's contents height.
    double height = 2 * document->documentMargin();
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
      height += document->documentLayout()->blockBoundingRect(block).height();
    return height <= box->contentsRect().height();
  };
  while (!fits() && font.pointSizeF() > 7.0) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    box->setFont(font);
  }
}

void showText(QPlainTextEdit* box, const std::string& text) {
  box->setPlainText(shownText(text));
  box->repaint();
}

void showStatusReport(QPlainTextEdit* box, const std::string& report, const std::string& fileName) {
  QString shown = shownText(report);
  if (!fileName.empty()) {
    const QString fileLine = QStringLiteral("File: ");
    // The name as shownText rendered it after "File: " is replaced with the name as fileNameText
    // renders it; a report without that text is shown unchanged.
    shown.replace(fileLine + shownText(fileName), fileLine + fileNameText(fileName));
  }
  box->setPlainText(shown);
  box->repaint();
}
