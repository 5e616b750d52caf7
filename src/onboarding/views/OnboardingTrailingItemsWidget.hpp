#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingControls.hpp"
#include "platform/foundation/Animation.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tidemark {

class FadingButton;
class TransitionPresenter;

using OnboardingTrailingItemsStore
    = Store<OnboardingTrailingItems::State, OnboardingTrailingItems::Action>;

// Back and the primary button at the trailing edge. The primary button's three faces share
// one place and cross-fade; the place's width follows the face shown.
class OnboardingTrailingItemsWidget final : public QWidget {
public:
    explicit OnboardingTrailingItemsWidget(
        std::shared_ptr<OnboardingTrailingItemsStore> store, QWidget* parent = nullptr);
    ~OnboardingTrailingItemsWidget() override;

    FadingButton* backButton() const { return m_back; }
    FadingButton* primaryButton(OnboardingPrimaryButton face) const;
    OnboardingPrimaryButton shownPrimaryButton() const { return m_shown; }
    // Presses the primary button as Return does: only Get Started and Close, only enabled.
    bool pressDefaultButton();
    // Called after each state the buttons took on.
    void setRenderedHandler(std::function<void()> handler) { m_rendered = std::move(handler); }

private:
    class PrimarySlot;
    void render(
        const OnboardingTrailingItems::State& state, const std::optional<Animation>& animation);

    std::shared_ptr<OnboardingTrailingItemsStore> m_store;
    FadingButton* m_back;
    std::unique_ptr<TransitionPresenter> m_backPresenter;
    PrimarySlot* m_slot;
    std::array<FadingButton*, 3> m_primary {};
    std::array<std::unique_ptr<TransitionPresenter>, 3> m_primaryPresenters;
    OnboardingPrimaryButton m_shown = OnboardingPrimaryButton::getStarted;
    std::function<void()> m_rendered;
    rx::Cancellable m_subscription;
};

} // namespace tidemark
