#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingControls.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

class OnboardingLeadingItemsWidget;
class OnboardingTrailingItemsWidget;

using OnboardingControlsStore = Store<OnboardingControls::State, OnboardingControls::Action>;

// The row of buttons under the pages: Set Up Later, space, Back and the primary button, in
// the alert button style. Return presses Get Started and Close, or the button of the row that
// Tab took the keyboard to.
class OnboardingControlsWidget final : public QWidget {
public:
    explicit OnboardingControlsWidget(
        std::shared_ptr<OnboardingControlsStore> store, QWidget* parent = nullptr);

    OnboardingLeadingItemsWidget* leading() const { return m_leading; }
    OnboardingTrailingItemsWidget* trailing() const { return m_trailing; }

private:
    std::shared_ptr<OnboardingControlsStore> m_store;
    OnboardingLeadingItemsWidget* m_leading;
    OnboardingTrailingItemsWidget* m_trailing;
};

} // namespace tidemark
