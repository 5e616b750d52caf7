/*
 * Derives the popover's panel size, its text styles and the fills it lays under texts from a
 * view's body font and palette. Each colour is the accent, the destructive colour or a given tint
 * at a fixed opacity, stronger in the active, hovered or highlighted state.
 */
#include "menubar/views/PopoverStyle.hpp"

namespace tidemark {

QSize popoverPanelSize()
{
    // The header sits above the content, so the panel is the content's width and the sum of the
    // two heights: 230 by 36 + 270 = 306.
    return { popoverMetrics::contentWidth,
        popoverMetrics::headerHeight + popoverMetrics::contentHeight };
}

PopoverFonts popoverFonts(const QFont& body)
{
    // The title keeps the body's size at scale 1.0, light, and the other styles scale from the
    // same body, so all follow its size.
    return {
        .time = timeFont(body),
        .title = scaledFont(body, 1.0, QFont::Light),
        .sectionHeader = scaledFont(body, textScale::subheadline, QFont::DemiBold),
        .headline = popoverHeadlineFont(body),
        .callout = scaledFont(body, textScale::callout, QFont::Normal),
    };
}

QColor rowSelectionColor(const QPalette& palette, bool active)
{
    return withOpacity(accentColor(palette), active ? 0.2 : 0.12);
}

QColor failureButtonColor(const QColor& tint, bool hovered)
{
    return withOpacity(tint, hovered ? 0.28 : 0.16);
}

QColor failureBannerColor(const QPalette& palette)
{
    return withOpacity(destructiveColor(palette), 0.12);
}

QColor bannerColor(const QPalette& palette, bool highlighted)
{
    return withOpacity(accentColor(palette), highlighted ? 0.9 : 0.4);
}

QColor bannerTextColor(const QPalette& palette, bool highlighted)
{
    // On the stronger fill the text is the one that stands on the accent itself.
    return highlighted ? palette.color(QPalette::Active, QPalette::HighlightedText)
                       : primaryTextColor(palette);
}

QFont popoverHeadlineFont(const QFont& body)
{
    QFont font = body;
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace tidemark
