/*
 * The pages, the controller and the view each hold a reference to the same Journal, so the journal
 * must outlive them; WizardFixture owns it and declares it first. Tests steer the frame through
 * the public flags (refuseHide, refuseStep, refuseClose) and the hooks (onShow, onHide,
 * onBeforeStep), which run inside the frame's call before the cancel flag is set. Window geometry,
 * button state and counters sit in public fields of FakeWizardView, so a test can read them after
 * calling CWizard. WizardFixture builds the view, the frame and the controller in that order, and
 * start() clears the journal so that only the test's own calls remain.
 */
#pragma once

// Test doubles for the UI-free frame: a recording window, pages and a controller that write what
// happens to them into one journal, so a test can read the order of calls.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wizard/wizard.h"

using Journal = std::vector<std::string>;

// Turns a button into the word used in journals and in ButtonStates; a value outside the four
// cases gives "?".
inline std::string buttonName(WizardButton button) {
  switch (button) {
    case WizardButton::StepFwd:
      return "Next";
    case WizardButton::Terminate:
      return "Terminate";
    case WizardButton::Help:
      return "Help";
    case WizardButton::StepBack:
      return "Back";
  }
  return "?";
}

class FakePage : public IWizardPage {
 public:
  FakePage(std::string name, Journal& journal, PixelSize size = {299, 182})
      : name(std::move(name)), size(size), m_journal(journal) {}

  void BeforePageShow(CWizard&, int currentStep) override {
    // Keeps the step each show came from, so a test can check which steps led to the page.
    shownFrom.push_back(currentStep);
    m_journal.push_back(name + ".BeforePageShow(" + std::to_string(currentStep) + ")");
    if (onShow) onShow();
  }
  void BeforePageHide(CWizard&, int nextStep, bool& cancel) override {
    m_journal.push_back(name + ".BeforePageHide(" + std::to_string(nextStep) + ")");
    if (onHide) onHide();
    // Set after onHide runs, so a hook that changes refuseHide affects this call too.
    cancel = refuseHide;
  }
  void Form_Load() override { m_journal.push_back(name + ".Form_Load"); }

  std::string name;
  PixelSize size;
  bool refuseHide = false;
  std::vector<int> shownFrom;
  std::function<void()> onShow;
  std::function<void()> onHide;

 private:
  Journal& m_journal;
};

class FakeController : public IWizardController {
 public:
  FakeController(CWizard& wizard, Journal& journal) : m_wizard(wizard), m_journal(journal) {}

  void BeforeUILoad() override { m_journal.push_back("BeforeUILoad"); }
  void BeforeStep(int direction, bool& cancel) override {
    m_journal.push_back("BeforeStep(" + std::to_string(direction) + ")");
    if (onBeforeStep) onBeforeStep();
    // As with pages, onBeforeStep may change refuseStep before it is read.
    cancel = refuseStep;
  }
  void AfterStep() override { m_journal.push_back("AfterStep"); }
  void OnRequestHelp() override { m_journal.push_back("OnRequestHelp"); }
  void OnCancel(bool& cancel) override {
    m_journal.push_back("OnCancel");
    // True keeps the wizard open.
    cancel = refuseClose;
  }
  CWizard& WizardHandle() override { return m_wizard; }

  bool refuseStep = false;
  bool refuseClose = false;
  std::function<void()> onBeforeStep;

 private:
  CWizard& m_wizard;
  Journal& m_journal;
};

struct FakeButton {
  bool enabled = true;
  bool isDefault = false;
  std::string caption;
  PixelSize size{80, 23};
  int left = 0;
  int top = 0;
};

// Records the window's state; the frame's outer rectangle starts at 0,0 and 100 x 100.
class FakeWizardView : public WizardView {
 public:
  // All four buttons get an entry here, so the at() lookups below find them.
  explicit FakeWizardView(Journal& journal) : m_journal(journal) {
    buttons[WizardButton::StepFwd].caption = "Next  >";
    buttons[WizardButton::Terminate].caption = "Exit";
    buttons[WizardButton::Help].caption = "Help";
    buttons[WizardButton::StepBack].caption = "<  Back";
  }

  bool isButtonEnabled(WizardButton b) const override { return buttons.at(b).enabled; }
  void setButtonEnabled(WizardButton b, bool enabled) override { buttons[b].enabled = enabled; }
  bool isDefaultButton(WizardButton b) const override { return buttons.at(b).isDefault; }
  void setDefaultButton(WizardButton b, bool isDefault) override {
    // Making a button the default clears every other one first. Clearing one leaves the others
    // alone.
    if (isDefault)
      for (auto& [which, button] : buttons) button.isDefault = false;
    buttons[b].isDefault = isDefault;
  }
  std::string buttonCaption(WizardButton b) const override { return buttons.at(b).caption; }
  void setButtonCaption(WizardButton b, const std::string& caption) override { buttons[b].caption = caption; }
  PixelSize buttonSize(WizardButton b) const override { return buttons.at(b).size; }
  void placeButton(WizardButton b, int left, int top) override {
    buttons[b].left = left;
    buttons[b].top = top;
  }
  // The client area starts 3 px right and 28 px down from the frame's outer corner.
  PixelRect buttonScreenRect(WizardButton b) const override {
    const FakeButton& button = buttons.at(b);
    const int left = window.left + 3 + button.left;
    const int top = window.top + 28 + button.top;
    // Example: window at 0,0 and a button placed at 10,5 with size 80 x 23 gives {13, 33, 93, 56}.
    return {left, top, left + button.size.width, top + button.size.height};
  }
  void focusButton(WizardButton b) override { focusedButton = b; }

  bool hostPage(IWizardPage& page) override {
    m_journal.push_back("host " + name(page));
    hosted.push_back(&page);
    // Hosting always succeeds here.
    return true;
  }
  void unhostPage(IWizardPage& page) override { m_journal.push_back("unhost " + name(page)); }
  void showPage(IWizardPage& page) override {
    m_journal.push_back("show " + name(page));
    visiblePage = &page;
  }
  void hidePage(IWizardPage& page) override {
    m_journal.push_back("hide " + name(page));
    // Hiding a page that is not the visible one leaves visiblePage unchanged.
    if (visiblePage == &page) visiblePage = nullptr;
  }
  // Pages passed in must be FakePage objects, because the size is read through the cast.
  PixelSize pageSize(IWizardPage& page) const override { return static_cast<FakePage&>(page).size; }

  PixelSize splashSize() const override { return {120, 226}; }
  void placeSplash(int left, int top) override { splashAt = {left, top}; }
  void placePageArea(int left, int top, int width, int height) override {
    pageArea = {left, top, left + width, top + height};
  }
  // The separator is stored as a rectangle one pixel tall.
  void placeSeparator(int x1, int x2, int y) override { separator = {x1, y, x2, y + 1}; }
  void setPageAreaEnabled(bool enabled) override { pageAreaEnabled = enabled; }
  void setTabOrder() override { ++tabOrderCalls; }
  void focusPageArea() override { ++focusPageAreaCalls; }

  PixelRect windowRect() const override { return window; }
  // The top edge stays fixed and only the bottom moves; setOuterWidth keeps the left edge in the
  // same way.
  void setOuterHeight(int height) override { window.bottom = window.top + height; }
  void setOuterWidth(int width) override { window.right = window.left + width; }
  void moveWindow(int left, int top) override {
    // Moving keeps the size: from {0, 0, 100, 100}, moving to 50,20 gives {50, 20, 150, 120}.
    // Every move is also logged in moves.
    window = {left, top, left + window.right - window.left, top + window.bottom - window.top};
    moves.push_back({left, top});
  }
  // A fixed 1024 x 768 screen keeps centring and placement results the same on every machine.
  PixelSize screenSize() const override { return {1024, 768}; }
  void setCursorPos(int x, int y) override { cursor.push_back({x, y}); }
  void setBusyPointer(bool busy) override { busyPointer = busy; }
  std::string caption() const override { return captionText; }
  void setCaption(const std::string& caption) override { captionText = caption; }
  void loadWindow() override { m_journal.push_back("loadWindow"); }
  void showWindow() override {
    m_journal.push_back("showWindow");
    windowShown = true;
  }
  void endProgram() override {
    m_journal.push_back("endProgram");
    ended = true;
  }
  void processEvents() override { ++processEventsCalls; }
  void beep() override { ++beeps; }

  std::map<WizardButton, FakeButton> buttons;
  std::vector<IWizardPage*> hosted;
  IWizardPage* visiblePage = nullptr;
  // Stays at -1,-1 until the frame places the splash.
  std::pair<int, int> splashAt{-1, -1};
  PixelRect pageArea;
  PixelRect separator;
  bool pageAreaEnabled = true;
  bool busyPointer = false;
  bool windowShown = false;
  bool ended = false;
  int tabOrderCalls = 0;
  int focusPageAreaCalls = 0;
  int processEventsCalls = 0;
  int beeps = 0;
  std::optional<WizardButton> focusedButton;
  PixelRect window{0, 0, 100, 100};
  std::vector<std::pair<int, int>> moves;
  std::vector<std::pair<int, int>> cursor;
  std::string captionText;

 private:
  // The same cast as pageSize, so only FakePage objects can be named.
  static std::string name(IWizardPage& page) { return static_cast<FakePage&>(page).name; }
  Journal& m_journal;
};

// What the user sees of the buttons, in one comparable value.
struct ButtonStates {
  bool help;
  bool back;
  bool next;
  bool terminate;
  std::string terminateCaption;
  // If more than one button is the default, their names are joined, so the comparison still fails.
  std::string defaultButton;  // "" when none
  // The defaulted comparison lets EXPECT_EQ compare whole button states, and operator<< prints a
  // state when a comparison fails.
  bool operator==(const ButtonStates&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ButtonStates& s) {
  return out << "{help " << s.help << ", back " << s.back << ", next " << s.next << ", terminate "
             << s.terminate << ", \"" << s.terminateCaption << "\", default \"" << s.defaultButton << "\"}";
}

// A frame over the fake window with fake pages "One" .. and a fake controller.
class WizardFixture {
 public:
  // The members are built in declaration order, so the journal and the view exist before the frame
  // and the controller that use them.
  WizardFixture() : view(journal), wizard(view), controller(wizard, journal) {
    wizard.SetClientHandle(&controller);
  }

  // Adds `count` pages keyed "One", "Two", ... with the given sizes (the default size otherwise).
  void addPages(int count, std::vector<PixelSize> sizes = {}) {
    static const char* keys[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (int i = 0; i < count; ++i) {
      // Pages beyond the end of sizes get the default size of 299 x 182.
      PixelSize size = i < static_cast<int>(sizes.size()) ? sizes[i] : PixelSize{299, 182};
      auto page = std::make_unique<FakePage>(keys[i], journal, size);
      pages.push_back(page.get());
      // The frame takes ownership of the page; pages keeps only a raw pointer for the tests.
      wizard.AddPage(std::move(page), keys[i]);
    }
  }
  void start(int count = 4) {
    addPages(count);
    wizard.Start();
    // Start's own journal entries are dropped, so tests see only what they trigger themselves.
    journal.clear();
  }
  // Steps are numbered from 1, so step 1 is "One"; at() throws for a step that was never added.
  FakePage& page(int step) { return *pages.at(static_cast<size_t>(step - 1)); }

  ButtonStates buttons() const {
    std::string defaultButton;
    for (const auto& [which, button] : view.buttons)
      if (button.isDefault) defaultButton += buttonName(which);
    const auto& b = view.buttons;
    return {b.at(WizardButton::Help).enabled,      b.at(WizardButton::StepBack).enabled,
            b.at(WizardButton::StepFwd).enabled,   b.at(WizardButton::Terminate).enabled,
            b.at(WizardButton::Terminate).caption, defaultButton};
  }

  Journal journal;
  FakeWizardView view;
  CWizard wizard;
  FakeController controller;
  std::vector<FakePage*> pages;
};
