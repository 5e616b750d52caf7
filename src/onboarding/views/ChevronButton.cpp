/*
 * Builds and paints a chevron button whose size, corner radius, label padding and plate opacity
 * come from the What's New layout; the plate darkens while pressed, and a ring is drawn when
 * keyboard focus shows.
 */
#include "onboarding/views/ChevronButton.hpp"

#include "onboarding/WhatsNewLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/Style.hpp"

#include <QPainter>

namespace tidemark {

ChevronButton::ChevronButton(Symbol chevron, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
    , m_chevron(chevron)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    // Qt::TabFocus keeps a mouse click from taking the focus; the button gets it only by tabbing.
    setFocusPolicy(Qt::TabFocus);
    showKeyboardFocusOnTab(this);
    // Fixed to its size hint, so layouts never stretch the plate.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize ChevronButton::sizeHint() const
{
    return { px(WhatsNewLayout::controlWidth), px(WhatsNewLayout::controlHeight) };
}

void ChevronButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor secondary = secondaryTextColor(palette());
    const QColor plate
        = withOpacity(secondary, WhatsNewLayout::controlBackgroundOpacity * (isDown() ? 2.0 : 1.0));
    fillContinuousRoundedRect(painter, rect(), WhatsNewLayout::controlCornerRadius, plate);
    const double inset = WhatsNewLayout::controlLabelPadding;
    // The symbol fills the plate less the label padding on each side.
    paintSymbol(
        painter, m_chevron, QRectF(rect()).adjusted(inset, inset, -inset, -inset), secondary);
    if (showsKeyboardFocus(this)) {
        strokeContinuousRoundedRect(painter, rect(), WhatsNewLayout::controlCornerRadius,
            focusRingWidth, accentColor(palette()));
    }
}

} // namespace tidemark
