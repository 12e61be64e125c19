#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>

#include "wizard/wizard.h"
#include "wizard/wizardview.h"

class QLabel;
class QShortcut;
class QPushButton;

// The wizard frame's window: a fixed-size dialog window (no resizing, no minimise or maximise
// box) with the splash picture, the page area, the etched separator and the four buttons. It
// owns the frame logic `CWizard` and only carries out what that logic decides.
//
// It is a plain top-level widget of dialog kind, not a QDialog: a QDialog acts on the key press
// itself (default button on Enter, reject on Escape) while the frame acts on the release through
// TranslateKey, and one key must do one thing. On a frame button, Enter clicks that button and
// Escape asks to close, both on the press; inside a page the page's key preview handles them.
class WizardWindow : public QWidget, private WizardView {
  Q_OBJECT

 public:
  explicit WizardWindow(QWidget* parent = nullptr);
  ~WizardWindow() override;

  CWizard& wizard() { return m_wizard; }

  // What ends the program once a close is agreed; the default leaves the event loop.
  void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

  QPushButton* buttonWidget(WizardButton button) const;
  QWidget* pageArea() const { return m_pageArea; }
  QLabel* splash() const { return m_splash; }
  // The current page's window, or nullptr.
  QWidget* currentPageWidget() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // WizardView
  bool isButtonEnabled(WizardButton button) const override;
  void setButtonEnabled(WizardButton button, bool enabled) override;
  bool isDefaultButton(WizardButton button) const override;
  void setDefaultButton(WizardButton button, bool isDefault) override;
  std::string buttonCaption(WizardButton button) const override;
  void setButtonCaption(WizardButton button, const std::string& caption) override;
  PixelSize buttonSize(WizardButton button) const override;
  void placeButton(WizardButton button, int left, int top) override;
  PixelRect buttonScreenRect(WizardButton button) const override;
  void focusButton(WizardButton button) override;
  bool hostPage(IWizardPage& page) override;
  void unhostPage(IWizardPage& page) override;
  void showPage(IWizardPage& page) override;
  void hidePage(IWizardPage& page) override;
  PixelSize pageSize(IWizardPage& page) const override;
  PixelSize splashSize() const override;
  void placeSplash(int left, int top) override;
  void placePageArea(int left, int top, int width, int height) override;
  void placeSeparator(int x1, int x2, int y) override;
  void setPageAreaEnabled(bool enabled) override;
  void setTabOrder() override;
  void focusPageArea() override;
  PixelRect windowRect() const override;
  void setOuterHeight(int height) override;
  void setOuterWidth(int width) override;
  void moveWindow(int left, int top) override;
  PixelSize screenSize() const override;
  void setCursorPos(int x, int y) override;
  void setBusyPointer(bool busy) override;
  std::string caption() const override;
  void setCaption(const std::string& caption) override;
  void loadWindow() override;
  void showWindow() override;
  void endProgram() override;
  void processEvents() override;
  void beep() override;

  QPushButton* makeButton(WizardButton button, const char* caption, void (CWizard::*click)());
  bool buttonKeyPressed(QPushButton* button, QKeyEvent& event);
  void setMnemonic(WizardButton button);

  QLabel* m_splash = nullptr;
  QWidget* m_pageArea = nullptr;
  std::array<QPushButton*, 4> m_buttons{};
  std::array<QShortcut*, 4> m_mnemonics{};  // Alt + a caption's first letter clicks its button
  int m_separatorX1 = 0;
  int m_separatorX2 = 0;
  int m_separatorY = -1;
  bool m_unloading = false;
  std::function<void()> m_endProgram;
  std::map<QWidget*, QPointer<QWidget>> m_oldParents;
  // Declared last: destroyed first, so the pages go before the widgets that hosted them.
  CWizard m_wizard;
};
