#pragma once

#include "platform/ui/Window.hpp"

#include <QString>

#include <optional>

namespace tidemark {

// The onboarding window: titled "Welcome to …", its content fixed at 700 × 600, not
// resizable. On a screen whose free area is smaller (a laptop at a device pixel ratio of 2 has
// a few hundred logical pixels) it is as large as that area, as onboardingWindowSize says,
// fitted again to the screen it is shown on each time it is shown.
class OnboardingWindow final : public Window {
public:
    OnboardingWindow();

    // Fixes the window's size to what a screen whose free area is `available` has room for
    // (the window's frame taken off where the window manager has told it).
    void fitInto(std::optional<Size> available);

protected:
    void showEvent(QShowEvent* event) override;
};

// The window's title, which its content also takes for its accessible name.
QString onboardingTitle();

// What the windows store makes: the window.
WindowRef makeOnboardingWindow();

} // namespace tidemark
