#include "onboarding/views/OnboardingWindow.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/WindowNotifications.hpp"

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
    setFixedSize(px(OnboardingLayout::windowWidth), px(OnboardingLayout::windowHeight));
}

WindowRef makeOnboardingWindow()
{
    return makeWindow<OnboardingWindow>();
}

} // namespace tidemark
