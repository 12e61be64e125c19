#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <functional>

// The night look: red on black for every window of the program (the frame and its pages,
// message boxes, the web updates window, the help window, file dialogs), so that an observer's
// eyes stay dark-adapted at the telescope. The documented grey look is the day look.

// Switches the whole program to the night look or back to the day look. Back by day, every
// window, whether it stayed open through the night or is made afterwards, looks as it would
// have without the night; a window opened at night that has colours of its own shows the
// desktop's until it is made again.
void applyNightLook(bool on);
// True while the night look is on.
bool nightLookOn();
// `picture` in shades of red on black, for the night look.
QPixmap nightTinted(const QPixmap& picture);

// Gives `list` a frame that shows plainly while it has the keyboard focus, by day and by night:
// the style's own focus mark on a list is hard to see.
void giveClearFocusFrame(QWidget& list);

// A picture that turns red with the night look and back with the day look.
class NightPicture : public QLabel {
 public:
  NightPicture(const QPixmap& picture, QWidget* parent);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QPixmap m_day;
};

// The one switch between day and night that the welcome page's box and the key share. `remember`
// receives every change (the settings keep it).
class NightSwitch : public QObject {
  Q_OBJECT

 public:
  explicit NightSwitch(std::function<void(bool)> remember = {}) : m_remember(std::move(remember)) {}

  bool isOn() const { return m_on; }
  // Applies the look, tells `remember` and every listener; nothing when already so.
  void set(bool on);
  void toggle() { set(!m_on); }

 signals:
  void changed(bool on);

 private:
  std::function<void(bool)> m_remember;
  bool m_on = false;
};
