#pragma once

#include <string>

class IWizardPage;

// The four buttons of the frame, in tab order.
enum class WizardButton { StepFwd, Terminate, Help, StepBack };

struct PixelSize {
  int width = 0;
  int height = 0;
};

// A rectangle in pixels: left and top inside, right and bottom just outside.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

// The window under the wizard frame, as `CWizard` drives it. The Qt dialog implements it; tests
// use a recording double. Every measure is in pixels. Calls that the window cannot carry out
// (focus while hidden, a page that is no widget) are skipped, never fatal.
class WizardView {
 public:
  virtual ~WizardView() = default;

  // Buttons. Making one button the default makes the others non-default; clearing the default
  // mark of one button leaves the others as they are.
  virtual bool isButtonEnabled(WizardButton button) const = 0;
  virtual void setButtonEnabled(WizardButton button, bool enabled) = 0;
  virtual bool isDefaultButton(WizardButton button) const = 0;
  virtual void setDefaultButton(WizardButton button, bool isDefault) = 0;
  virtual std::string buttonCaption(WizardButton button) const = 0;
  virtual void setButtonCaption(WizardButton button, const std::string& caption) = 0;
  virtual PixelSize buttonSize(WizardButton button) const = 0;
  virtual void placeButton(WizardButton button, int left, int top) = 0;
  // The button's rectangle on the screen.
  virtual PixelRect buttonScreenRect(WizardButton button) const = 0;
  virtual void focusButton(WizardButton button) = 0;

  // Pages. `hostPage` makes the page's window a child of the page area at (0, 0) at its own size,
  // on top of its siblings, still hidden; false when the page has no window to host.
  virtual bool hostPage(IWizardPage& page) = 0;
  // Gives the page's window back to its former parent (the page leaves the frame).
  virtual void unhostPage(IWizardPage& page) = 0;
  virtual void showPage(IWizardPage& page) = 0;
  virtual void hidePage(IWizardPage& page) = 0;
  // The page window's outer size.
  virtual PixelSize pageSize(IWizardPage& page) const = 0;

  // Layout of the frame's own controls.
  virtual PixelSize splashSize() const = 0;
  virtual void placeSplash(int left, int top) = 0;
  virtual void placePageArea(int left, int top, int width, int height) = 0;
  // The etched separator: a shadow line at `y` and a highlight line at `y + 1`, from x1 to x2.
  virtual void placeSeparator(int x1, int x2, int y) = 0;
  virtual void setPageAreaEnabled(bool enabled) = 0;
  // Tab order Next, terminate, Help, Back, page area.
  virtual void setTabOrder() = 0;
  // Gives the keyboard focus to the page area, which passes it on to the current page.
  virtual void focusPageArea() = 0;

  // The frame window: its outer rectangle (with border and caption) on the screen.
  virtual PixelRect windowRect() const = 0;
  virtual void setOuterHeight(int height) = 0;
  virtual void setOuterWidth(int width) = 0;
  virtual void moveWindow(int left, int top) = 0;
  virtual PixelSize screenSize() const = 0;
  virtual void setCursorPos(int x, int y) = 0;
  // Hourglass pointer over the frame while `busy`.
  virtual void setBusyPointer(bool busy) = 0;
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
  // Creates the window hidden; shows it.
  virtual void loadWindow() = 0;
  virtual void showWindow() = 0;
  // The close was agreed: the window goes and the program ends.
  virtual void endProgram() = 0;

  virtual void processEvents() = 0;
  virtual void beep() = 0;
};
