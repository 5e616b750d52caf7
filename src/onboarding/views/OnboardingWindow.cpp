#include "onboarding/views/OnboardingWindow.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/Screen.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/WindowNotifications.hpp"

#include <QWindow>

#include <cmath>

namespace tidemark {

QString onboardingTitle()
{
    return QString::fromStdString(localized("Onboarding", "window_title %@", AppInfo::name()));
}

OnboardingWindow::OnboardingWindow()
    : Window(WindowKind::normal)
{
    setWindowTitle(onboardingTitle());
    setAccessibleName(onboardingTitle());
    setWindowIcon(appIcon());
    closeWindowOnEscapeAndCtrlW(this);
    // Made before it has a screen of its own: the one it will most likely be shown on.
    std::optional<Screen> screen = Screen::underMouse();
    if (!screen)
        screen = Screen::primary();
    fitInto(screen ? std::optional<Size>(screen->visibleFrame().size) : std::nullopt);
}

void OnboardingWindow::fitInto(std::optional<Size> available)
{
    if (available) {
        if (const QWindow* handle = windowHandle()) {
            const QMargins frame = handle->frameMargins();
            available->width -= frame.left() + frame.right();
            available->height -= frame.top() + frame.bottom();
        }
    }
    const Size size = onboardingWindowSize(available);
    setFixedSize(int(std::floor(size.width)), int(std::floor(size.height)));
}

void OnboardingWindow::showEvent(QShowEvent* event)
{
    // Before it is placed: the windows store centres it on that screen once shown.
    if (const std::optional<Screen> screen = presentationScreen())
        fitInto(screen->visibleFrame().size);
    Window::showEvent(event);
}

WindowRef makeOnboardingWindow()
{
    return makeWindow<OnboardingWindow>();
}

} // namespace tidemark
