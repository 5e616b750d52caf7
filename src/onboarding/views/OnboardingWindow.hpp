#pragma once

#include "platform/ui/Window.hpp"

#include <QString>

#include <optional>

namespace tidemark {

// The onboarding window: titled "Welcome to …", its content fixed at 700 × 600, not
// resizable. In a smaller work area (a laptop at a device pixel ratio of 2 has a few hundred
// logical pixels) it is as large as the room there, as onboardingWindowSize says, fitted to the
// work area it is shown in (Window::setContentFit).
class OnboardingWindow final : public Window {
public:
    OnboardingWindow();

    // Fixes the content's size to what `room` (the work area less the window's frame) holds.
    void fitInto(std::optional<Size> room);
};

// The window's title, which its content also takes for its accessible name.
QString onboardingTitle();

// What the windows store makes: the window.
WindowRef makeOnboardingWindow();

} // namespace tidemark
