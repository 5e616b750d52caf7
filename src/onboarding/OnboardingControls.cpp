/*
 * Derives the onboarding's primary button face, whether Return presses it, and where the keyboard
 * focus goes as a page opens, all from the trailing controls' state; onboardingFocus chains the
 * other two.
 */
#include "onboarding/OnboardingControls.hpp"

namespace tidemark {

OnboardingPrimaryButton primaryButton(const OnboardingTrailingItems::State::Continue& state)
{
    if (state.isComplete)
        return OnboardingPrimaryButton::close;
    return state.isFirst ? OnboardingPrimaryButton::getStarted : OnboardingPrimaryButton::continue_;
}

bool primaryButtonTakesReturn(OnboardingPrimaryButton button)
{
    return button != OnboardingPrimaryButton::continue_;
}

OnboardingFocus onboardingFocus(const OnboardingTrailingItems::State& state)
{
    const bool isDefault = primaryButtonTakesReturn(primaryButton(state.continue_));
    // Example: on the first page, Get Started takes Return, so focus goes to the button unless it
    // is disabled, in which case it goes to the page.
    return isDefault && !state.continue_.isDisabled ? OnboardingFocus::primaryButton
                                                    : OnboardingFocus::page;
}

} // namespace tidemark
