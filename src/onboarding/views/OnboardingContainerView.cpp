/*
 * Builds the onboarding window's content: the onboarding view, fed by the main store through the
 * onboarding connector, over a behind-window material background. Its size hint is the onboarding
 * layout's window width and height, rounded to whole pixels.
 */
#include "onboarding/views/OnboardingContainerView.hpp"

#include "core/connectors/OnboardingConnectors.hpp"
#include "core/state/AppState.hpp"
#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/OnboardingViewWidget.hpp"
#include "onboarding/views/OnboardingWindow.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "toolkit/MaterialView.hpp"

namespace tidemark {

OnboardingContainerView::OnboardingContainerView(const AppStoreRef& store, QWidget* parent)
    : QWidget(parent)
    , m_view(new OnboardingViewWidget(store->connect(Connectors::OnboardingConnector {})))
{
    setAccessibleName(onboardingTitle());
    visualEffectBackground(this, Material::underWindowBackground, BlendingMode::behindWindow);
    addPinnedSubview(this, m_view);
}

QSize OnboardingContainerView::sizeHint() const
{
    // Rounds the layout's window size to whole pixels; this is only a hint, and the window may
    // still give a smaller size.
    return { px(OnboardingLayout::windowWidth), px(OnboardingLayout::windowHeight) };
}

// Creates the container without a parent, so whoever receives it must take ownership.
QWidget* makeOnboardingContainerView(const AppStoreRef& store)
{
    return new OnboardingContainerView(store);
}

} // namespace tidemark
