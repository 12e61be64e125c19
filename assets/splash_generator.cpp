// Draws the wizard's splash picture (120 x 226 px): a telescope on its mount under a night sky.
// Not part of the build; run it once after a change and commit the PNG:
//   g++ -std=c++20 -fPIC splash_generator.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/splashgen
//   QT_QPA_PLATFORM=offscreen /tmp/splashgen splash.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void drawSky(QPainter& p, int width, int height) {
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0.0, QColor(4, 8, 30));
  sky.setColorAt(0.65, QColor(18, 34, 86));
  sky.setColorAt(1.0, QColor(60, 52, 96));
  p.fillRect(0, 0, width, height, sky);

  // Stars from a fixed sequence, so the picture is the same on every run.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 70; ++i) {
    const int x = next() % width;
    const int y = next() % (height * 3 / 4);
    const int bright = 150 + next() % 106;
    p.setPen(QColor(bright, bright, std::min(255, bright + 20)));
    p.drawPoint(x, y);
    if (i % 9 == 0) {
      p.drawPoint(x - 1, y);
      p.drawPoint(x + 1, y);
      p.drawPoint(x, y - 1);
      p.drawPoint(x, y + 1);
    }
  }

  // A crescent moon.
  QPainterPath moon;
  moon.addEllipse(QPointF(90, 30), 12, 12);
  QPainterPath bite;
  bite.addEllipse(QPointF(96, 26), 11, 11);
  p.fillPath(moon.subtracted(bite), QColor(250, 244, 200));
}

void drawGround(QPainter& p, int width, int height) {
  QPainterPath hill;
  hill.moveTo(0, height - 38);
  hill.cubicTo(30, height - 52, 70, height - 30, width, height - 46);
  hill.lineTo(width, height);
  hill.lineTo(0, height);
  hill.closeSubpath();
  p.fillPath(hill, QColor(10, 14, 22));
}

void drawTelescope(QPainter& p, int height) {
  const QColor dark(26, 30, 40);
  const QColor edge(120, 140, 190);
  p.setPen(QPen(edge, 1));

  // Tripod legs from the mount head to the ground.
  const QPointF head(58, height - 92);
  p.setPen(QPen(dark.lighter(160), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(head, QPointF(36, height - 30));
  p.drawLine(head, QPointF(80, height - 28));
  p.drawLine(head, QPointF(60, height - 24));

  // Fork mount.
  p.setPen(QPen(edge, 1));
  p.setBrush(dark.lighter(130));
  p.drawRoundedRect(QRectF(50, height - 104, 16, 14), 3, 3);

  // The tube, pointing up to the sky.
  p.save();
  p.translate(58, height - 110);
  p.rotate(-38);
  QLinearGradient tube(0, -9, 0, 9);
  tube.setColorAt(0.0, QColor(210, 216, 232));
  tube.setColorAt(0.5, QColor(150, 160, 188));
  tube.setColorAt(1.0, QColor(80, 88, 112));
  p.setBrush(tube);
  p.drawRoundedRect(QRectF(-30, -9, 70, 18), 3, 3);
  p.setBrush(QColor(40, 44, 60));
  p.drawRect(QRectF(38, -10, 6, 20));  // dew shield ring
  p.setBrush(QColor(70, 76, 96));
  p.drawRect(QRectF(-36, -4, 7, 8));  // eyepiece
  p.restore();

  // The hand control hanging from the mount on its cable.
  p.setPen(QPen(QColor(90, 96, 120), 1));
  p.setBrush(Qt::NoBrush);
  QPainterPath cable;
  cable.moveTo(64, height - 96);
  cable.cubicTo(84, height - 86, 92, height - 80, 94, height - 70);
  p.drawPath(cable);
  p.setPen(QPen(edge, 1));
  p.setBrush(QColor(34, 38, 52));
  p.drawRoundedRect(QRectF(86, height - 70, 18, 30), 4, 4);
  p.setBrush(QColor(120, 220, 140));
  p.drawRect(QRectF(89, height - 66, 12, 6));  // display
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(160, 170, 200));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) p.drawEllipse(QPointF(91 + col * 4, height - 55 + row * 4), 1.2, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int width = 120;
  const int height = 226;
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawSky(p, width, height);
  drawGround(p, width, height);
  drawTelescope(p, height);
  p.end();
  return image.save(argc > 1 ? argv[1] : "splash.png") ? 0 : 1;
}
