#include "menubar/views/PopoverStyle.hpp"

namespace tidemark {

QSize popoverPanelSize()
{
    return { popoverMetrics::contentWidth,
        popoverMetrics::headerHeight + popoverMetrics::contentHeight };
}

PopoverFonts popoverFonts(const QFont& body)
{
    return {
        .time = timeFont(body),
        .title = scaledFont(body, 1.0, QFont::Light),
        .sectionHeader = scaledFont(body, textScale::subheadline, QFont::DemiBold),
        .headline = popoverHeadlineFont(body),
        .callout = scaledFont(body, textScale::callout, QFont::Normal),
    };
}

QFont popoverHeadlineFont(const QFont& body)
{
    QFont font = body;
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace tidemark
