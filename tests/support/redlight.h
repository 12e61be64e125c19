#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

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

// The colours and font of every widget of a window, keyed by the widget's place in it (class
// names and child positions from the window down), for comparing a window with itself or with
// one made at another moment.
struct WidgetLook {
  QPalette palette;
  QFont font;
};
inline std::map<std::string, WidgetLook> lookOf(QWidget& window) {
  std::map<std::string, WidgetLook> look;
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* widget : widgets) {
    std::string place;
    for (QWidget* w = widget; w != &window; w = w->parentWidget()) {
      place = std::string(w->metaObject()->className()) + '#' +
              std::to_string(w->parentWidget()->children().indexOf(w)) + '/' + place;
    }
    look[place] = {widget->palette(), widget->font()};
  }
  return look;
}
// The places whose colours or font differ between `before` and `after`, with what differs.
inline std::vector<std::string> lookChanges(const std::map<std::string, WidgetLook>& before,
                                            const std::map<std::string, WidgetLook>& after) {
  std::vector<std::string> changes;
  for (const auto& [place, was] : before) {
    const auto now = after.find(place);
    if (now == after.end()) {
      changes.push_back(place + " is missing");
    } else if (!(now->second.palette == was.palette)) {
      changes.push_back(place + " window " + was.palette.color(QPalette::Window).name().toStdString() +
                        " -> " + now->second.palette.color(QPalette::Window).name().toStdString() +
                        ", text " + was.palette.color(QPalette::WindowText).name().toStdString() + " -> " +
                        now->second.palette.color(QPalette::WindowText).name().toStdString());
    } else if (now->second.font != was.font) {
      changes.push_back(place + " font " + was.font.toString().toStdString() + " -> " +
                        now->second.font.toString().toStdString());
    }
  }
  return changes;
}
