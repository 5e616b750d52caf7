#pragma once

#include "platform/ui/Window.hpp"

#include <QString>

namespace tidemark {

// The onboarding window: titled "Welcome to …", its content fixed at 700 × 600, not
// resizable.
class OnboardingWindow final : public Window {
public:
    OnboardingWindow();
};

// The window's title, which its content also takes for its accessible name.
QString onboardingTitle();

// What the windows store makes: the window.
WindowRef makeOnboardingWindow();

} // namespace tidemark
