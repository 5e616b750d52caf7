#pragma once

#include "platform/foundation/Animation.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/Animated.hpp"
#include "toolkit/AlertButtonStyle.hpp"

#include <QPushButton>

#include <optional>

namespace tidemark {

// How the controls change: buttons come, go, change their labels and their enabled look by
// fading over 0.4 s.
Animation onboardingControlsAnimation();

// A push button whose enabled look fades from one state to the other. It takes or refuses
// presses at once.
class FadingButton final : public QPushButton {
public:
    explicit FadingButton(const QString& text, QWidget* parent = nullptr);
    ~FadingButton() override;

    void setEnabledFading(bool enabled, const std::optional<Animation>& animation);
    // 0 disabled, 1 enabled; between while the look fades.
    double enabledness() const { return m_enabledness.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Animated<double> m_enabledness { 1 };
    rx::Cancellable m_frames;
};

// A button of the controls: in the alert button style of `role`, as high as the controls,
// named for accessibility by its text, taking the keyboard only through Tab.
FadingButton* makeFadingButton(const QString& text, ButtonRole role, QWidget* parent);

} // namespace tidemark
