#include "onboarding/views/OnboardingWindow.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/WindowNotifications.hpp"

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
    // Made before it has a screen of its own: fitted to the work area it will most likely be
    // shown in, and again to the one it is shown in, as its frame and that area change.
    setContentFit([this](std::optional<QSize> room) {
        fitInto(room ? std::optional<Size>(Size { double(room->width()), double(room->height()) })
                     : std::nullopt);
    });
}

void OnboardingWindow::fitInto(std::optional<Size> room)
{
    const Size size = onboardingWindowSize(room);
    const QSize fixed(int(std::floor(size.width)), int(std::floor(size.height)));
    if (fixed != this->size() || minimumSize() != fixed || maximumSize() != fixed)
        setFixedSize(fixed);
}

WindowRef makeOnboardingWindow()
{
    return makeWindow<OnboardingWindow>();
}

} // namespace tidemark
