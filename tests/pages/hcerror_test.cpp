/*
 * Checks the window that tells the user how to put the hand control into programming mode. The
 * tests cover its exact text and title, that every line fits in the label, and that the picture,
 * label and Next button do not overlap and lie inside the window. They also check that the picture
 * is a 200×256 image with real detail, placed at the top left. The last two tests use whileShown,
 * scheduled before the blocking showModal call, to look at the modal window: it must be centred on
 * the primary screen, close through Next or the close box, and look the same the second time it is
 * shown.
 */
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

// The text is compared exactly, line breaks and double spaces after full stops included.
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
  // A zero-delay timer fires only once showModal's event loop is running, which is why it must be
  // set up before that call. Capturing by value copies both std::function objects, so they are
  // still valid after whileShown has returned.
  QTimer::singleShot(0, [=] {
    auto* window = qobject_cast<frmHCerror*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "the window is modal";
    inspect(*window);
    close(*window);
  });
}

// What a user would notice: the whole instruction can be read, nothing covers anything else, and
// the button is inside the window.
TEST(frmHCerror, EveryLineCanBeReadAndNothingOverlaps) {
  frmHCerror window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Hand Control not in programming mode");
  QLabel* text = window.lblText();
  EXPECT_EQ(text->text(), kShownText);
  // The label's alignment is passed so that the size measured is the one the text needs when laid
  // out as the label lays it out.
  const QRect needed =
      text->fontMetrics().boundingRect(text->contentsRect(), int(text->alignment()), text->text());
  EXPECT_LE(needed.height(), text->contentsRect().height()) << "lines cut off at the bottom";
  EXPECT_LE(needed.width(), text->contentsRect().width()) << "lines cut off at the side";

  const QRect picture = window.Picture1()->geometry(), label = text->geometry(),
              button = window.cmdOk()->geometry();
  EXPECT_FALSE(picture.intersects(label));
  EXPECT_FALSE(label.intersects(button));
  EXPECT_FALSE(picture.intersects(button));
  EXPECT_TRUE(window.rect().contains(button)) << "the button is whole";
  EXPECT_TRUE(window.rect().contains(label));
  EXPECT_EQ(window.cmdOk()->text(), "Next");
  // The button must be at least as wide as its size hint, or the caption "Next" could be cut.
  EXPECT_GE(window.cmdOk()->width(), window.cmdOk()->sizeHint().width()) << "its caption is whole";
  window.close();
}

// One pixel in every 4 is sampled along each axis, 50 × 64 = 3200 samples in all. More than 20
// different colours means the picture is not blank or a single flat colour.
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
  // Each of the text's lines is measured on its own against the label's width, so a line that fits
  // only because it wraps would fail.
  for (const QString& line : window.lblText()->text().split('\n')) {
    EXPECT_LE(metrics.horizontalAdvance(line), window.lblText()->width()) << line.toStdString();
  }
  EXPECT_LE(window.lblText()->geometry().right(), window.width());
}

TEST(frmHCerror, ShownCentredAndModalUntilNextAndTheSameTheSecondTime) {
  // The window is shown twice, to check that the second showing looks the same as the first.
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
    // The outer frame's top-left corner must sit at the screen's centre minus half the frame size,
    // rounded down. For example, a 1920×1080 screen at (0, 0) and a 400×300 frame give (760, 390).
    EXPECT_EQ(shownAt, QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                              screen.y() + (screen.height() - outer.height()) / 2))
        << "showing " << time;
  }
}

// showModal returning at all shows that closing the window ends the modal wait. `inspected` shows
// that the timer fired while the window was up.
TEST(frmHCerror, CloseBoxClosesItToo) {
  bool inspected = false;
  whileShown([&](frmHCerror&) { inspected = true; }, [](frmHCerror& window) { window.close(); });
  frmHCerror::showModal();
  EXPECT_TRUE(inspected);
}

}  // namespace
