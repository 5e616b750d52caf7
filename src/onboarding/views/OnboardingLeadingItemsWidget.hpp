/*
 * Declares the leading part of the onboarding controls: the store type that drives it, and the
 * widget that owns the Set Up Later button, the button's fade presenter and the state
 * subscription.
 */
#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingControls.hpp"
#include "platform/foundation/Animation.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <memory>
#include <optional>

namespace tidemark {

class FadingButton;
class TransitionPresenter;

using OnboardingLeadingItemsStore
    = Store<OnboardingLeadingItems::State, OnboardingLeadingItems::Action>;

// Set Up Later, at the leading edge: shown between the first and the last page.
class OnboardingLeadingItemsWidget final : public QWidget {
public:
    explicit OnboardingLeadingItemsWidget(
        std::shared_ptr<OnboardingLeadingItemsStore> store, QWidget* parent = nullptr);
    // Defined in the source file, where TransitionPresenter is a complete type, as the unique_ptr
    // member requires.
    ~OnboardingLeadingItemsWidget() override;

    FadingButton* setUpLaterButton() const { return m_setUpLater; }

private:
    void render(
        const OnboardingLeadingItems::State& state, const std::optional<Animation>& animation);

    // A store derived from the controls' store, mapping this part's actions into Leading actions.
    std::shared_ptr<OnboardingLeadingItemsStore> m_store;
    FadingButton* m_setUpLater;
    // Shows and hides the button by fading it.
    std::unique_ptr<TransitionPresenter> m_presenter;
    // Keeps the subscription through which render is called for each published state.
    rx::Cancellable m_subscription;
};

} // namespace tidemark
