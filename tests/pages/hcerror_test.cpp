#include "pages/window/hcerror.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <set>

namespace {

const char kShownText[] =
    "Hand Control must be placed into Programming Mode:\n"
    "\n"
    "Hold down both the Undo and Info keys while\n"
    "powering on the telescope.  When the Hand Control\n"
    "displays 'Initializing...', release the buttons.\n"
    "At this point, the display should show\n"
    "'Transmit Data...'  Once it does, click on the\n"
    "Next button to proceed.";

// Runs `inspect` on the modal window once it is up, then ends it with `close`.
void whileShown(const std::function<void(frmHCerror&)>& inspect,
                const std::function<void(frmHCerror&)>& close) {
  QTimer::singleShot(0, [=] {
    auto* window = qobject_cast<frmHCerror*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "the window is modal";
    inspect(*window);
    close(*window);
  });
}

TEST(frmHCerror, LooksAsDesigned) {
  frmHCerror window;
  EXPECT_EQ(window.windowTitle(), "Hand Control not in programming mode");
  EXPECT_EQ(window.size(), QSize(584, 243));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(128, 128, 128));

  EXPECT_EQ(window.lblText()->text(), kShownText);
  EXPECT_EQ(window.lblText()->palette().color(QPalette::WindowText), QColor(224, 224, 224));
  EXPECT_EQ(window.lblText()->font().family(), "Arial");
  EXPECT_LE(window.lblText()->font().pointSizeF(), 10.5);
  EXPECT_GE(window.lblText()->x(), window.Picture1()->width() - 10) << "text right of the picture";

  EXPECT_EQ(window.cmdOk()->text(), "Next");
  EXPECT_GT(window.cmdOk()->x(), window.width() / 2);
  EXPECT_GT(window.cmdOk()->y(), window.height() / 2);
  EXPECT_LE(window.cmdOk()->geometry().right(), window.width());
  EXPECT_LE(window.cmdOk()->geometry().bottom(), window.height());
}

TEST(frmHCerror, PictureIsAHandControlNotABlank) {
  const QImage picture = frmHCerror::handControlPicture().toImage();
  EXPECT_EQ(picture.size(), QSize(200, 256));
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
  frmHCerror window;
  EXPECT_EQ(window.Picture1()->pixmap().size(), QSize(200, 256));
  EXPECT_EQ(window.Picture1()->pos(), QPoint(0, 0));
}

TEST(frmHCerror, FitsItsLinesInTheWindow) {
  frmHCerror window;
  const QFontMetrics metrics(window.lblText()->font());
  for (const QString& line : window.lblText()->text().split('\n')) {
    EXPECT_LE(metrics.horizontalAdvance(line), window.lblText()->width()) << line.toStdString();
  }
  EXPECT_LE(window.lblText()->geometry().right(), window.width());
}

TEST(frmHCerror, ShownCentredAndModalUntilNextAndTheSameTheSecondTime) {
  for (int time = 1; time <= 2; ++time) {
    QString shownText;
    QPoint shownAt;
    QSize outer;
    whileShown(
        [&](frmHCerror& window) {
          EXPECT_TRUE(window.isModal());
          shownText = window.lblText()->text();
          shownAt = window.frameGeometry().topLeft();
          outer = window.frameGeometry().size();
        },
        [](frmHCerror& window) { window.cmdOk()->click(); });
    frmHCerror::showModal();
    EXPECT_EQ(shownText, kShownText) << "showing " << time;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(shownAt, QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                              screen.y() + (screen.height() - outer.height()) / 2))
        << "showing " << time;
  }
}

TEST(frmHCerror, CloseBoxClosesItToo) {
  bool inspected = false;
  whileShown([&](frmHCerror&) { inspected = true; }, [](frmHCerror& window) { window.close(); });
  frmHCerror::showModal();
  EXPECT_TRUE(inspected);
}

}  // namespace
