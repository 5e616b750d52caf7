/*
 * Computes the onboarding window's content size from the screen's free area.
 */
#include "onboarding/OnboardingLayout.hpp"

#include <algorithm>

namespace tidemark {

Size onboardingWindowSize(std::optional<Size> available)
{
    const Size designed { OnboardingLayout::windowWidth, OnboardingLayout::windowHeight };
    // A missing or non-positive area falls back to 700 × 600; otherwise each side is clamped on
    // its own, so 1280 × 500 gives 700 × 500.
    if (!available || available->width <= 0 || available->height <= 0)
        return designed;
    return { std::min(designed.width, available->width),
        std::min(designed.height, available->height) };
}

} // namespace tidemark
