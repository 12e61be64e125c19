#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// How many pixels of `widget` as drawn show light that is not red: green or blue stronger than
// a trace, or than the pixel's red. The night look must show none.
inline int pixelsNotRed(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 96 || c.blue() > 96 || c.green() > c.red() || c.blue() > c.red()) ++count;
    }
  }
  return count;
}
