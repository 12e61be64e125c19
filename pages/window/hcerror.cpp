/*
 * Builds the modal programming-mode instructions window: a hand control painted into a pixmap at
 * the left, the instruction text at the right, and a Next button that accepts. The picture is
 * painted in three passes (body and cable, display, keys), each drawn over the last, so their
 * order matters. The constructor places everything at fixed pixel positions and then calls
 * Form_Load, which sets the text and shrinks its font until the lines fit. showEvent centres the
 * window on its screen, and showModal runs it on the stack until it is closed.
 */
#include "pages/window/hcerror.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/window/nightlook.h"

namespace {

constexpr int kWidth = 584;  // 8760 x 3645 twips at 15 twips a pixel
constexpr int kHeight = 243;
// All drawing coordinates below are pixels of this 200 x 256 pixmap; the body, keys and pad are
// centred on x = 100.
constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 256;

// The key's face runs from 135% lighter at the top to 130% darker at the bottom, with a near-black
// outline, 4-pixel corners and the label centred in `ink`. The painter's pen and brush are left
// changed afterwards.
void drawKey(QPainter& p, const QRectF& key, const QColor& face, const QString& label, const QColor& ink) {
  QLinearGradient shade(key.topLeft(), key.bottomLeft());
  shade.setColorAt(0.0, face.lighter(135));
  shade.setColorAt(1.0, face.darker(130));
  p.setPen(QPen(QColor(20, 20, 24), 1));
  p.setBrush(shade);
  p.drawRoundedRect(key, 4, 4);
  p.setPen(ink);
  p.drawText(key, Qt::AlignCenter, label);
}

void drawBody(QPainter& p) {
  // The coiled cable leaves from the bottom; the body is a tall rounded slab.
  p.setPen(QPen(QColor(25, 25, 28), 6, Qt::SolidLine, Qt::RoundCap));
  QPainterPath cable;
  // The cable is drawn before the body, so the slab painted next covers its start at y = 236,
  // inside the slab that ends at y = 238.
  cable.moveTo(100, 236);
  cable.cubicTo(100, 246, 86, 248, 92, 256);
  p.drawPath(cable);

  QLinearGradient body(28, 0, 172, 0);
  body.setColorAt(0.0, QColor(38, 40, 46));
  body.setColorAt(0.5, QColor(70, 73, 82));
  body.setColorAt(1.0, QColor(34, 36, 42));
  p.setPen(QPen(QColor(12, 12, 14), 2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(30, 6, 140, 232), 22, 22);
}

void drawDisplay(QPainter& p) {
  p.setPen(QPen(QColor(10, 10, 12), 2));
  p.setBrush(QColor(22, 22, 26));
  p.drawRoundedRect(QRectF(42, 20, 116, 46), 5, 5);
  // The green face sits 6 pixels inside the dark bezel (x 48..152 within 42..158); both 15-pixel
  // text rows, starting at y = 28 and y = 43, fit in its height of 26..60.
  QLinearGradient lcd(0, 26, 0, 60);
  lcd.setColorAt(0.0, QColor(150, 214, 120));
  lcd.setColorAt(1.0, QColor(104, 170, 86));
  p.setPen(Qt::NoPen);
  p.setBrush(lcd);
  p.drawRect(QRectF(48, 26, 104, 34));
  QFont font(QStringLiteral("Monospace"));
  // The TypeWriter hint lets Qt pick a fixed-pitch face when no font of this family is installed.
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(10);
  p.setFont(font);
  p.setPen(QColor(20, 44, 16));
  p.drawText(QRectF(50, 28, 100, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Transmit"));
  p.drawText(QRectF(50, 43, 100, 15), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Data..."));
}

void drawKeys(QPainter& p) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(9);
  font.setBold(true);
  p.setFont(font);

  // The two keys held at power-on stand out in amber.
  const QColor amber(226, 150, 40);
  const QColor grey(92, 96, 106);
  drawKey(p, QRectF(44, 76, 34, 18), amber, QStringLiteral("UNDO"), Qt::black);
  drawKey(p, QRectF(83, 76, 34, 18), grey, QStringLiteral("MENU"), Qt::white);
  drawKey(p, QRectF(122, 76, 34, 18), amber, QStringLiteral("INFO"), Qt::black);

  // Direction pad: a ring with four arrows.
  p.setPen(QPen(QColor(15, 15, 18), 1));
  p.setBrush(QColor(84, 88, 98));
  p.drawEllipse(QPointF(100, 122), 22, 22);
  p.setBrush(QColor(200, 204, 212));
  p.setPen(Qt::NoPen);
  // Each triangle's tip points outward (up, down, left, right) 18 pixels from the pad's centre
  // (100, 122), with its base 10 pixels from the centre.
  const QPointF arrows[4][3] = {
      {{100, 104}, {94, 112}, {106, 112}},
      {{100, 140}, {94, 132}, {106, 132}},
      {{82, 122}, {90, 116}, {90, 128}},
      {{118, 122}, {110, 116}, {110, 128}},
  };
  for (const auto& arrow : arrows) p.drawPolygon(arrow, 3);
  p.setBrush(QColor(60, 62, 70));
  p.drawEllipse(QPointF(100, 122), 6, 6);

  // Number keys 1-9, then 0 in the middle of the last row.
  const QString digits = QStringLiteral("1234567890");
  // Index i gives row i / 3 and column i % 3, so 1 to 9 fill three rows; i = 9, the digit 0, goes
  // to row 3, column 1, at x = 48 + 36 = 84, under the 8.
  for (int i = 0; i < 10; ++i) {
    const int row = i / 3;
    const int column = i == 9 ? 1 : i % 3;
    drawKey(p, QRectF(48 + column * 36, 152 + row * 19, 30, 15), grey, digits.mid(i, 1), Qt::white);
  }
}

}  // namespace

QPixmap frmHCerror::handControlPicture() {
  QPixmap picture(kPictureWidth, kPictureHeight);
  // The fill uses the window's grey, so the corners outside the rounded body blend into the
  // background.
  picture.fill(QColor(128, 128, 128));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  drawBody(p);
  drawDisplay(p);
  drawKeys(p);
  return picture;
}

frmHCerror::frmHCerror(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(grey);

  // The picture is taller than the window; its foot (the cable) is cut off.
  m_picture = new NightPicture(handControlPicture(), this);
  m_picture->setAccessibleName(QStringLiteral("The hand control's keys"));
  m_picture->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  m_text = new QLabel(this);
  // The text starts 6 pixels right of the picture and stops 4 short of the edge: 584 - 200 - 6 - 4
  // = 374 pixels wide. Its 170 pixels of height (y 16..186) end above the button.
  m_text->setGeometry(kPictureWidth + 6, 16, kWidth - kPictureWidth - 6 - 4, 170);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(10.5);
  m_text->setFont(arial);
  QPalette lightGrey = m_text->palette();
  lightGrey.setColor(QPalette::WindowText, QColor(224, 224, 224));
  m_text->setPalette(lightGrey);

  m_ok = new QPushButton(QStringLiteral("Next"), this);
  // The button is pinned 8 pixels from the bottom-right corner: x = 584 - 8 - 97 = 479, y = 243 -
  // 8 - 27 = 208.
  m_ok->setGeometry(kWidth - 8 - 97, kHeight - 8 - 27, 97, 27);
  m_ok->setDefault(true);
  // accept is the window's only action, and showModal discards exec's result, so Next and the
  // close box end the same way.
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  Form_Load();
}

void frmHCerror::Form_Load() {
  // A label shows a bare line feed as the line break; the window's text keeps CR LF.
  const QString text = QString::fromLatin1(kText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_text->setText(text);
  // Where Arial is missing, a wider stand-in must not cut the lines off: step the size down
  // until the longest line fits.
  QFont font = m_text->font();
  // Each pass measures every line at the current size and stops once the widest fits the label's
  // 374 pixels or the size reaches 7 points. Steps are 0.25 point, so starting at 10.5 there are
  // at most 14 passes.
  for (;;) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
      widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= m_text->width() || font.pointSizeF() <= 7.0) break;
    font.setPointSizeF(font.pointSizeF() - 0.25);
  }
  m_text->setFont(font);
}

void frmHCerror::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window is centred by its outer frame size, title bar included, on the screen's full
  // geometry; with no screen it stays where Qt placed it.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  }
}

void frmHCerror::showModal(QWidget* parent) {
  // The window lives on the stack for the duration of exec and is destroyed on return.
  frmHCerror window(parent);
  window.exec();
}
