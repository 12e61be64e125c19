#include "platform/window/nightlook.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <optional>
#include <vector>

namespace {

// Dim reds only: bright light, and blue light most of all, undoes dark adaptation.
const QColor kInk(224, 32, 32);
const QColor kDimInk(112, 16, 16);
const QColor kEdge(128, 16, 16);
const QColor kPanel(20, 0, 0);
const QColor kSelection(90, 0, 0);

const char kNightProperty[] = "pylornNightLook";

QString nightStyleSheet() {
  return QStringLiteral(
             "* { background-color: black; color: %1; selection-background-color: %4;"
             " selection-color: #ff6060; }"
             "*:disabled { color: %2; }"
             "QPushButton, QComboBox, QHeaderView::section, QToolButton {"
             " background-color: %5; border: 1px solid %3; padding: 2px 6px; }"
             "QPushButton:default { border: 2px solid %1; }"
             "QPushButton:focus, QComboBox:focus, QCheckBox:focus, QToolButton:focus { border: 1px dotted "
             "#ff5050; }"
             "QAbstractItemView, QPlainTextEdit, QTextEdit, QLineEdit, QProgressBar {"
             " border: 1px solid %3; }"
             "QAbstractItemView:focus, QPlainTextEdit:focus, QTextEdit:focus, QLineEdit:focus {"
             " border: 2px solid #ff5050; }"
             "QTableView::item, QListView::item { background-color: black; color: %1; }"
             "QTableView::item:selected, QListView::item:selected { background-color: %4; color: #ff6060; }"
             "QProgressBar { text-align: center; } QProgressBar::chunk { background-color: %3; }"
             "QCheckBox::indicator { border: 1px solid %1; width: 10px; height: 10px; }"
             "QCheckBox::indicator:checked { background-color: %1; }"
             "QScrollBar { background-color: %5; border: 1px solid %3; }"
             "QScrollBar::handle { background-color: %3; min-height: 12px; min-width: 12px; }"
             "QToolTip { border: 1px solid %3; }")
      .arg(kInk.name(), kDimInk.name(), kEdge.name(), kSelection.name(), kPanel.name());
}

QPalette nightPalette() {
  QPalette palette;
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                   QPalette::Button, QPalette::ToolTipBase, QPalette::Shadow}) {
    palette.setColor(role, Qt::black);
  }
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
        QPalette::BrightText, QPalette::Link, QPalette::LinkVisited, QPalette::HighlightedText}) {
    palette.setColor(role, kInk);
  }
  for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark}) {
    palette.setColor(role, kEdge);
  }
  // Also the focus frame of lists: it must stand out.
  palette.setColor(QPalette::Highlight, kInk);
  palette.setColor(QPalette::PlaceholderText, kDimInk);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kDimInk);
  palette.setColor(QPalette::Disabled, QPalette::Text, kDimInk);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDimInk);
  return palette;
}

// What the program itself gave a widget by day: its own palette and font, where it set them.
struct DayLook {
  QPointer<QWidget> widget;
  std::optional<QPalette> palette;
  std::optional<QFont> font;
};

std::vector<DayLook>& dayLooks() {
  static std::vector<DayLook> looks;
  return looks;
}

void rememberDayLooks() {
  std::vector<DayLook>& looks = dayLooks();
  looks.clear();
  for (QWidget* widget : QApplication::allWidgets()) {
    DayLook look{widget, std::nullopt, std::nullopt};
    if (widget->testAttribute(Qt::WA_SetPalette)) look.palette = widget->palette();
    if (widget->testAttribute(Qt::WA_SetFont)) look.font = widget->font();
    looks.push_back(std::move(look));
  }
}

// The style sheet's own undoing leaves night colours and the desktop's font on widgets that
// had a palette or a font of their own, and their children and the pages made later inherit
// them: every widget gets back exactly what it had by day. Windows opened at night (the help
// window stays) had nothing by day: they take the day palette.
void restoreDayLooks() {
  // Widgets hidden through the night keep the mark of a style sheet, which cuts them off from
  // their parent's colours.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->style() == QApplication::style()) widget->setAttribute(Qt::WA_StyleSheet, false);
  }
  QSet<QWidget*> remembered;
  for (const DayLook& look : dayLooks()) {
    if (!look.widget) continue;
    remembered.insert(look.widget);
    look.widget->setPalette(look.palette.value_or(QPalette()));
    // Inside a widget with a style sheet of its own, the sheet gives the font.
    if (look.font || look.widget->style() == QApplication::style())
      look.widget->setFont(look.font.value_or(QFont()));
  }
  dayLooks().clear();
  for (QWidget* widget : QApplication::allWidgets()) {
    if (!remembered.contains(widget)) widget->setPalette(QPalette());
  }
}

}  // namespace

void applyNightLook(bool on) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || nightLookOn() == on) return;
  app->setProperty(kNightProperty, on);
  if (on) {
    rememberDayLooks();
    // The pages give their controls a smaller font than the desktop's; the style sheet must not
    // take it from them.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    QApplication::setPalette(nightPalette());
    app->setStyleSheet(nightStyleSheet());
    return;
  }
  // An empty palette is the desktop's own, as at start-up; it comes first, so that what reads
  // the palette when the style changes (the help's links) reads the day's.
  QApplication::setPalette(QPalette());
  app->setStyleSheet(QString());
  QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, false);
  restoreDayLooks();
}

bool nightLookOn() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->property(kNightProperty).toBool();
}

QPixmap nightTinted(const QPixmap& picture) {
  QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      line[x] = qRgba(qGray(pixel), 0, 0, qAlpha(pixel));
    }
  }
  return QPixmap::fromImage(image);
}

NightPicture::NightPicture(const QPixmap& picture, QWidget* parent) : QLabel(parent), m_day(picture) {
  setPixmap(nightLookOn() ? nightTinted(m_day) : m_day);
}

void NightPicture::changeEvent(QEvent* event) {
  // A change of the application's style sheet reaches every widget as a style change.
  if (event->type() == QEvent::StyleChange) setPixmap(nightLookOn() ? nightTinted(m_day) : m_day);
  QLabel::changeEvent(event);
}

void NightSwitch::set(bool on) {
  if (m_on == on) return;
  m_on = on;
  applyNightLook(on);
  if (m_remember) m_remember(on);
  emit changed(on);
}

void giveClearFocusFrame(QWidget& list) {
  list.setStyleSheet(QStringLiteral("QAbstractItemView:focus { border: 2px solid palette(highlight); }"));
}
