/*
 * Shows the Set Up Later button and fades it in or out as the store's isHidden flag changes;
 * pressing the button dispatches Skip. The presenter starts with the state's current visibility.
 * The first render is unanimated, and later renders from the publisher use the controls animation.
 */
#include "onboarding/views/OnboardingLeadingItemsWidget.hpp"

#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/ui/TransitionPresenter.hpp"

#include <QHBoxLayout>

namespace tidemark {

OnboardingLeadingItemsWidget::OnboardingLeadingItemsWidget(
    std::shared_ptr<OnboardingLeadingItemsStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_setUpLater = makeFadingButton(
        tableText("Onboarding", "set_up_later_button_label"), ButtonRole::cancel, this);
    m_setUpLater->setObjectName(QStringLiteral("setUpLater"));
    layout->addWidget(m_setUpLater);
    // Presented from the start unless the state hides it, so the first render finds nothing to
    // change.
    m_presenter = std::make_unique<TransitionPresenter>(m_setUpLater, Transition::fade(),
        !m_store->state().isHidden, TransitionPresenter::EffectAtRest::removed);
    QObject::connect(m_setUpLater, &QPushButton::clicked, this,
        [this] { m_store->dispatch(OnboardingLeadingItems::Action::Skip {}); });
    render(m_store->state(), std::nullopt);
    m_subscription = m_store->statePublisher().sink([this](const OnboardingLeadingItems::State& s) {
        render(s, onboardingControlsAnimation());
    });
}

OnboardingLeadingItemsWidget::~OnboardingLeadingItemsWidget() = default;

void OnboardingLeadingItemsWidget::render(
    const OnboardingLeadingItems::State& state, const std::optional<Animation>& animation)
{
    // Only a change of visibility starts a transition, so repeated states with the same flag leave
    // a running fade alone.
    if (m_presenter->isPresented() != !state.isHidden)
        m_presenter->setPresented(!state.isHidden, animation);
}

} // namespace tidemark
