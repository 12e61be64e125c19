/*
 * Builds the frame's window and acts as CWizard's WizardView. It creates the splash picture, the
 * page area and four buttons, then carries out the placement, enabling, captions, focus and page
 * hosting that CWizard asks for. Button clicks, Alt+letter shortcuts and Enter or Escape pressed
 * on a button all lead back into CWizard's click handlers, so the decisions stay in CWizard.
 * hostPage moves a page into the page area and unhostPage gives it back its earlier parent;
 * m_oldParents carries that parent between the two calls. A close of the window goes through
 * Form_QueryUnload, unless endProgram has already set m_unloading.
 */
#include "wizard/window/wizardwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "platform/window/nightlook.h"
#include "platform/window/qttext.h"

namespace {

// The window manager's border and caption around the client area, as the frame's outer size
// (set by the layout) counts them.
constexpr int kBorder = 3;
constexpr int kCaptionHeight = 25;
// The outer size is the client size plus these amounts: width + 6 and height + 31. windowRect adds
// them, and setOuterWidth and setOuterHeight subtract them.
constexpr int kExtraWidth = 2 * kBorder;
constexpr int kExtraHeight = kCaptionHeight + 2 * kBorder;

// Pages reach the view as IWizardPage. A page that is not also a QWidget gives nullptr, so the
// page methods below do nothing with it, and hostPage reports false.
QWidget* widgetOf(IWizardPage& page) { return dynamic_cast<QWidget*>(&page); }

// Return and the keypad's Enter both count as Enter.
bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// Outside any namespace: the resource initialiser is declared where the macro expands.
static void initResources() { Q_INIT_RESOURCE(wizard); }

WizardWindow::WizardWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_wizard(*this) {
  // Must run before the pixmap is loaded from the resource path below.
  initResources();
  const QPixmap picture(QStringLiteral(":/wizard/splash.png"));
  m_splash = new NightPicture(picture, this);
  m_splash->setAccessibleName(QStringLiteral("Pylorn"));
  m_splash->setAccessibleDescription(
      QStringLiteral("A telescope under the night sky, with its hand control"));
  // The label takes exactly the picture's size, which splashSize later reports to the layout.
  m_splash->setFixedSize(picture.size());

  m_pageArea = new QWidget(this);

  // Each call stores its button at the index of its WizardButton value, so the four values must
  // fall in 0..3.
  makeButton(WizardButton::StepFwd, "Next  >", &CWizard::cmdStepFwd_Click);
  makeButton(WizardButton::Terminate, "Exit", &CWizard::cmdTerminate_Click);
  makeButton(WizardButton::Help, "Help", &CWizard::cmdHelp_Click);
  makeButton(WizardButton::StepBack, "<  Back", &CWizard::cmdStepBack_Click);
  // Only possible once all four buttons and the page area exist.
  setTabOrder();
}

WizardWindow::~WizardWindow() = default;

QPushButton* WizardWindow::makeButton(WizardButton which, const char* caption, void (CWizard::*click)()) {
  auto* button = new QPushButton(QString::fromLatin1(caption), this);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  font.setBold(true);
  button->setFont(font);
  button->setFixedSize(80, 23);
  // Which button is the default is then decided only by setDefaultButton.
  button->setAutoDefault(false);
  // The window sees each button's key presses first, so Enter and Escape act once, on the press
  // (see buttonKeyPressed).
  button->installEventFilter(this);
  // The member pointer is captured, so one lambda serves all four buttons and calls the matching
  // CWizard handler.
  connect(button, &QPushButton::clicked, this, [this, click] { (m_wizard.*click)(); });
  m_buttons[static_cast<size_t>(which)] = button;
  // The shortcut belongs to the window, so Alt+letter works wherever the focus is in the frame. It
  // clicks only a button that is enabled and visible, so a disabled Next ignores Alt+N.
  auto* mnemonic = new QShortcut(this);
  connect(mnemonic, &QShortcut::activated, button, [button] {
    if (button->isEnabled() && button->isVisible()) button->click();
  });
  m_mnemonics[static_cast<size_t>(which)] = mnemonic;
  // Runs after the shortcut is stored, because setMnemonic returns early on an empty entry.
  setMnemonic(which);
  return button;
}

QPushButton* WizardWindow::buttonWidget(WizardButton button) const {
  return m_buttons[static_cast<size_t>(button)];
}

QWidget* WizardWindow::currentPageWidget() const {
  // Gives nullptr before the first step (current step -1 or 0) and once the pages have been
  // released.
  IWizardPage* page = m_wizard.PageHandle(m_wizard.CurrentStep());
  return page ? widgetOf(*page) : nullptr;
}

bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the four buttons are taken; everything else goes to the base filter.
  if (event->type() == QEvent::KeyPress) {
    for (QPushButton* button : m_buttons)
      if (watched == button) return buttonKeyPressed(button, *static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

// Enter on a frame button clicks that button and Escape asks to close, once per key press.
bool WizardWindow::buttonKeyPressed(QPushButton* button, QKeyEvent& event) {
  // The keypad flag is masked out so that the keypad's Enter counts as plain. Shift+Enter or
  // Ctrl+Escape fall through to the button's own handling.
  const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || !(isEnterKey(event.key()) || event.key() == Qt::Key_Escape)) return false;
  // Auto-repeats are swallowed, so holding the key down acts once.
  if (event.isAutoRepeat()) return true;
  if (isEnterKey(event.key())) {
    // Enter clicks the button that has the focus, not the default one: with Back focused, Enter
    // goes back.
    if (button->isEnabled()) button->click();
  } else if (isButtonEnabled(WizardButton::Terminate)) {
    // Escape takes the terminate button's path, and only while that button is enabled.
    m_wizard.cmdTerminate_Click();
  }
  // Consuming the press keeps the button from reacting to it as well.
  return true;
}

void WizardWindow::closeEvent(QCloseEvent* event) {
  // Once endProgram has run, the close is accepted without asking the controller again.
  if (m_unloading) {
    event->accept();
    return;
  }
  bool cancel = false;
  // Any other close, such as the caption's close box, asks the controller through the same query
  // as the terminate button. If the controller agrees, finish and endProgram have already run by
  // the time the event is accepted.
  m_wizard.Form_QueryUnload(cancel);
  if (cancel) {
    event->ignore();
  } else {
    event->accept();
  }
}

// The sunken edge around the splash picture and the etched separator above the buttons.
void WizardWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  // Worked example: a picture at (10,10) sized 100x50 gives edge left 9, top 9, right 109, bottom
  // 59. Dark lines go along y=9 and x=9, light lines along y=60 and x=110, just outside the
  // inclusive right and bottom edges.
  const QRect edge = m_splash->geometry().adjusted(-1, -1, 0, 0);  // one pixel around the picture
  painter.setPen(shadow);
  painter.drawLine(edge.left(), edge.top(), edge.right(), edge.top());
  painter.drawLine(edge.left(), edge.top(), edge.left(), edge.bottom());
  painter.setPen(highlight);
  painter.drawLine(edge.left(), edge.bottom() + 1, edge.right() + 1, edge.bottom() + 1);
  painter.drawLine(edge.right() + 1, edge.top(), edge.right() + 1, edge.bottom() + 1);
  // The starting value -1 means placeSeparator has not run yet, so no separator is drawn.
  if (m_separatorY >= 0) {
    painter.setPen(shadow);
    // A dark line with a light line one pixel below it gives the etched look.
    painter.drawLine(m_separatorX1, m_separatorY, m_separatorX2, m_separatorY);
    painter.setPen(highlight);
    painter.drawLine(m_separatorX1, m_separatorY + 1, m_separatorX2, m_separatorY + 1);
  }
}

bool WizardWindow::isButtonEnabled(WizardButton button) const { return buttonWidget(button)->isEnabled(); }

void WizardWindow::setButtonEnabled(WizardButton button, bool enabled) {
  buttonWidget(button)->setEnabled(enabled);
}

bool WizardWindow::isDefaultButton(WizardButton button) const { return buttonWidget(button)->isDefault(); }

void WizardWindow::setDefaultButton(WizardButton button, bool isDefault) {
  // Setting a default clears the default on all four buttons first, so at most one is the default.
  // Clearing one leaves the others as they are.
  if (isDefault)
    for (QPushButton* other : m_buttons) other->setDefault(false);
  buttonWidget(button)->setDefault(isDefault);
}

std::string WizardWindow::buttonCaption(WizardButton button) const {
  return latin1String(buttonWidget(button)->text());
}

void WizardWindow::setButtonCaption(WizardButton button, const std::string& caption) {
  buttonWidget(button)->setText(latin1Text(caption));
  // The shortcut follows the new caption: "Finish" gives Alt+F and "Cancel" gives Alt+C.
  setMnemonic(button);
}

// The documented captions carry no mnemonic marker, so the key is Alt and the caption's first
// letter ("Next  >": Alt+N, "<  Back": Alt+B), told to screen readers and in the tool tip.
void WizardWindow::setMnemonic(WizardButton which) {
  QShortcut* mnemonic = m_mnemonics[static_cast<size_t>(which)];
  if (!mnemonic) return;
  QPushButton* button = buttonWidget(which);
  const QString caption = button->text();
  // The search skips symbols and spaces, so "<  Back" gives B. A caption with no letter gets an
  // empty sequence, which clears the shortcut, the tool tip and the description.
  const auto letter = std::find_if(caption.begin(), caption.end(), [](QChar c) { return c.isLetter(); });
  const QKeySequence key =
      letter == caption.end() ? QKeySequence() : QKeySequence(QStringLiteral("Alt+") + letter->toUpper());
  mnemonic->setKey(key);
  const QString shown = key.toString(QKeySequence::NativeText);
  button->setToolTip(shown);
  button->setAccessibleDescription(shown.isEmpty() ? QString() : QStringLiteral("Shortcut: ") + shown);
}

PixelSize WizardWindow::buttonSize(WizardButton button) const {
  const QSize size = buttonWidget(button)->size();
  return {size.width(), size.height()};
}

void WizardWindow::placeButton(WizardButton button, int left, int top) {
  buttonWidget(button)->move(left, top);
}

PixelRect WizardWindow::buttonScreenRect(WizardButton button) const {
  const QPushButton* widget = buttonWidget(button);
  // The right and bottom are one past the last pixel: an 80x23 button at global (100,200) gives
  // {100,200,180,223}.
  const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
}

void WizardWindow::focusButton(WizardButton button) { buttonWidget(button)->setFocus(Qt::OtherFocusReason); }

bool WizardWindow::hostPage(IWizardPage& page) {
  QWidget* widget = widgetOf(page);
  if (!widget) return false;
  // The parent is kept through a QPointer, so if it is deleted meanwhile, unhostPage gets null
  // back.
  m_oldParents[widget] = widget->parentWidget();
  const QSize size = widget->size();
  // Reparenting hides the widget, so the page stays invisible until showPage.
  widget->setParent(m_pageArea);  // becomes a hidden child of the page area
  // The size is read before reparenting and applied again after it, so the page keeps the size it
  // had.
  widget->resize(size);
  widget->move(0, 0);
  widget->raise();
  return true;
}

void WizardWindow::unhostPage(IWizardPage& page) {
  QWidget* widget = widgetOf(page);
  if (!widget) return;
  widget->hide();
  auto old = m_oldParents.find(widget);
  // A page with no recorded parent, or whose parent is gone, is left without a parent.
  widget->setParent(old != m_oldParents.end() ? old->second.data() : nullptr);
  if (old != m_oldParents.end()) m_oldParents.erase(old);
}

void WizardWindow::showPage(IWizardPage& page) {
  if (QWidget* widget = widgetOf(page)) widget->show();
}

void WizardWindow::hidePage(IWizardPage& page) {
  if (QWidget* widget = widgetOf(page)) widget->hide();
}

PixelSize WizardWindow::pageSize(IWizardPage& page) const {
  QWidget* widget = widgetOf(page);
  if (!widget) return {};
  return {widget->width(), widget->height()};
}

PixelSize WizardWindow::splashSize() const { return {m_splash->width(), m_splash->height()}; }

void WizardWindow::placeSplash(int left, int top) { m_splash->move(left, top); }

void WizardWindow::placePageArea(int left, int top, int width, int height) {
  m_pageArea->setGeometry(left, top, width, height);
}

void WizardWindow::placeSeparator(int x1, int x2, int y) {
  m_separatorX1 = x1;
  m_separatorX2 = x2;
  m_separatorY = y;
  update();
}

void WizardWindow::setPageAreaEnabled(bool enabled) { m_pageArea->setEnabled(enabled); }

void WizardWindow::setTabOrder() {
  // The tab chain runs Next, Terminate, Help, Back, then the page area, which focusPageArea hands
  // on to the page.
  QWidget::setTabOrder(buttonWidget(WizardButton::StepFwd), buttonWidget(WizardButton::Terminate));
  QWidget::setTabOrder(buttonWidget(WizardButton::Terminate), buttonWidget(WizardButton::Help));
  QWidget::setTabOrder(buttonWidget(WizardButton::Help), buttonWidget(WizardButton::StepBack));
  QWidget::setTabOrder(buttonWidget(WizardButton::StepBack), m_pageArea);
}

// The page area hands the focus on to the current page: to the control of the page that had it
// last, else to the page's first control that takes the focus, else to the page itself.
void WizardWindow::focusPageArea() {
  QWidget* page = currentPageWidget();
  if (!page) return;
  QWidget* target = page->focusWidget();
  // A remembered focus widget that lies outside the page is not used.
  if (!target || (target != page && !page->isAncestorOf(target))) {
    target = page;
    // Walks the focus chain until it leaves the page's descendants or comes back to the page. The
    // first enabled control that takes Tab focus and is visible within the page wins.
    for (QWidget* next = page->nextInFocusChain(); next != page && page->isAncestorOf(next);
         next = next->nextInFocusChain()) {
      if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(page)) {
        target = next;
        break;
      }
    }
  }
  target->setFocus(Qt::OtherFocusReason);
}

PixelRect WizardWindow::windowRect() const {
  // A 400x300 client at (50,60) gives {50,60,456,391}.
  return {x(), y(), x() + width() + kExtraWidth, y() + height() + kExtraHeight};
}

// The reverse of windowRect: an outer height of 331 fixes the client height at 300.
void WizardWindow::setOuterHeight(int height) { setFixedHeight(height - kExtraHeight); }

void WizardWindow::setOuterWidth(int width) { setFixedWidth(width - kExtraWidth); }

void WizardWindow::moveWindow(int left, int top) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Layout positions count from the primary screen's top-left corner, which need not be (0,0).
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  move(origin.x() + left, origin.y() + top);
}

PixelSize WizardWindow::screenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return {screen->geometry().width(), screen->geometry().height()};
}

void WizardWindow::setCursorPos(int x, int y) { QCursor::setPos(x, y); }

void WizardWindow::setBusyPointer(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

std::string WizardWindow::caption() const { return latin1String(windowTitle()); }

void WizardWindow::setCaption(const std::string& caption) { setWindowTitle(latin1Text(caption)); }

void WizardWindow::loadWindow() { ensurePolished(); }

void WizardWindow::showWindow() {
  show();
  raise();
  activateWindow();
}

void WizardWindow::endProgram() {
  // Set first, so any close event that arrives from now on is accepted at once.
  m_unloading = true;
  hide();
  if (m_endProgram) {
    // A function set by the host replaces leaving the event loop; exit(0) makes the running exec
    // return 0.
    m_endProgram();
  } else {
    QCoreApplication::exit(0);
  }
}

// A click processed here while a step runs meets CWizard's Busy check and is ignored.
void WizardWindow::processEvents() { QCoreApplication::processEvents(); }

void WizardWindow::beep() { QApplication::beep(); }
