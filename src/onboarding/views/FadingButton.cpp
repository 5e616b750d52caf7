/*
 * Builds the onboarding's push buttons and paints their enabled look as a cross-fade. The button's
 * enabledness is an animated value, and each frame of it schedules a repaint. paintEvent reads the
 * current value: at either end it draws the plain button, and in between it draws the disabled and
 * enabled renderings at complementary opacities. The widget's real enabled state changes at once;
 * only the painted look trails behind it.
 */
#include "onboarding/views/FadingButton.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace tidemark {

Animation onboardingControlsAnimation()
{
    return Animation::easeInOut(OnboardingLayout::controlsFadeDuration);
}

FadingButton* makeFadingButton(const QString& text, ButtonRole role, QWidget* parent)
{
    auto* button = new FadingButton(text, parent);
    setButtonRole(button, role);
    AlertButtonStyle::apply(button, 1);
    button->setMinimumHeight(px(OnboardingLayout::buttonHeight));
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

FadingButton::FadingButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    // Each animation frame of the enabledness asks for a repaint, and m_frames keeps that
    // subscription for the button's life.
    m_frames = m_enabledness.onFrame([this](const double&) { update(); });
}

FadingButton::~FadingButton() = default;

void FadingButton::setEnabledFading(bool enabled, const std::optional<Animation>& animation)
{
    // The widget itself is enabled or disabled immediately, so presses are taken or refused at
    // once; only the look moves toward the target of 1 or 0.
    QWidget::setEnabled(enabled);
    m_enabledness.setTarget(enabled ? 1.0 : 0.0, animation);
}

void FadingButton::paintEvent(QPaintEvent* event)
{
    const double enabledness = std::clamp(m_enabledness.value(), 0.0, 1.0);
    // At rest (0 or 1), the style draws the button as usual. At 0.25, for example, the disabled
    // look is painted at opacity 0.75 and the enabled look over it at 0.25.
    if (enabledness <= 0 || enabledness >= 1) {
        QPushButton::paintEvent(event);
        return;
    }
    // Both looks, the one going out under the one coming in.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~QStyle::State_Enabled;
    painter.setOpacity(1 - enabledness);
    painter.drawControl(QStyle::CE_PushButton, option);
    option.state |= QStyle::State_Enabled;
    painter.setOpacity(enabledness);
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace tidemark
