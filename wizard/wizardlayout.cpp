// The frame's layout around the current page: splash on the left, page area on the right, the
// etched separator under both, the button row under the separator. All measures in pixels.
#include <algorithm>

#include "wizard/wizard.h"

namespace {

constexpr int kMargin = 4;
constexpr int kSplashToPage = 6;
constexpr int kPageAreaTop = 2;
// The frame's border and caption around its client area, as the outer size counts them.
constexpr int kOuterExtraWidth = 10;
constexpr int kOuterExtraHeight = 34;

}  // namespace

std::optional<PixelSize> CWizard::GetPageSize() {
  const PageEntry* page = entry(std::max(m_currentStep, 1));
  if (!page || !page->Page) return std::nullopt;
  return m_view.pageSize(*page->Page);
}

void CWizard::ArrangeControls() {
  m_finishedLoading = false;
  const int buttonsWidth = m_view.buttonSize(WizardButton::StepBack).width +
                           m_view.buttonSize(WizardButton::StepFwd).width +
                           m_view.buttonSize(WizardButton::Terminate).width;

  const PixelSize splash = m_view.splashSize();
  m_view.placeSplash(kMargin, kMargin);
  const int x = kMargin + splash.width + kSplashToPage;

  const std::optional<PixelSize> page = GetPageSize();
  if (!page) {
    m_finishedLoading = true;
    return;
  }
  const int areaWidth = page->width + 2;
  const int areaHeight = page->height + 2;
  m_view.placePageArea(x, kPageAreaTop, areaWidth, areaHeight);

  int right = x + areaWidth;
  int y = std::max(kMargin + splash.height, kPageAreaTop + areaHeight) + 6;
  right = std::max(buttonsWidth + 30, right);
  m_view.placeSeparator(kMargin, right + 3, y);

  right += 4;
  y += 8;
  const int helpWidth = m_view.buttonSize(WizardButton::Help).width;
  m_view.placeButton(WizardButton::Help, kMargin, y);
  const int terminateLeft = right - helpWidth - 2;
  m_view.placeButton(WizardButton::Terminate, terminateLeft, y);
  const int nextLeft = terminateLeft - 10 - helpWidth;
  m_view.placeButton(WizardButton::StepFwd, nextLeft, y);
  m_view.placeButton(WizardButton::StepBack, nextLeft - 2 - helpWidth, y);
  const int bottom = y + 2 + m_view.buttonSize(WizardButton::Terminate).height;

  const int outerWidth = right + kOuterExtraWidth;
  const int outerHeight = bottom + kOuterExtraHeight;
  const PixelRect before = m_view.windowRect();
  m_view.setOuterHeight(outerHeight);
  m_view.setOuterWidth(outerWidth);
  const PixelRect after = m_view.windowRect();

  // Only a change of size re-centres: pages of equal size leave the frame where the user put it.
  if (m_centerOnResize && before != after) {
    const PixelSize screen = m_view.screenSize();
    m_view.moveWindow(screen.width / 2 - outerWidth / 2, screen.height / 2 - outerHeight / 2);
    CenterCursorOn(m_lastButton);
  }
  m_finishedLoading = true;
}

// Keeps the pointer over the button that was clicked, at the button's new place.
void CWizard::CenterCursorOn(std::optional<WizardButton> button) {
  if (!button) return;
  const PixelRect rect = m_view.buttonScreenRect(*button);
  m_view.setCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}
