/*
 * Stacks the version line, the heading and the application icon, centred vertically. layoutContent
 * places them by hand from the labels' wrapped heights. It runs on every resize, on show and on a
 * font change, so a label's font or text can change its line count. The icon and its padding
 * shrink by one factor when there is too little room.
 */
#include "onboarding/views/WhatsNewRootView.hpp"

#include "onboarding/WhatsNewLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/StyledLabel.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/AppIcon.hpp"
#include "toolkit/AssetCatalog.hpp"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace tidemark {

WhatsNewRootView::WhatsNewRootView(double iconLength, QWidget* parent)
    : QWidget(parent)
    , m_iconLength(iconLength)
    , m_version(
          new StyledLabel(QString::fromStdString(localized("Localizable", "%@ %@", AppInfo::name(),
                              AppInfo::shortVersion().value_or(std::string()))),
              TextStyle::title, false, this))
    , m_heading(new StyledLabel(QString::fromStdString(localized(
                                    "WhatsNew", "whats_new_in_app_name_title %@", AppInfo::name())),
          TextStyle::largeTitle, false, this))
    , m_icon(new AppIcon(AssetCatalog::main(), this))
{
    // The view's accessible name is the heading text.
    setAccessibleName(m_heading->text());
    m_icon->setAccessibleName(QString::fromStdString(AppInfo::name()));
    for (StyledLabel* label : { m_version, m_heading }) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
}

QWidget* WhatsNewRootView::icon() const
{
    return m_icon;
}

void WhatsNewRootView::layoutContent()
{
    using namespace WhatsNewLayout;
    const int width = this->width();
    // Both labels wrap at the full width, so their heights come from heightForWidth.
    const int versionHeight = m_version->heightForWidth(width);
    const int headingHeight = m_heading->heightForWidth(width);
    const double text = titleTopPadding + versionHeight + titleSpacing + headingHeight;
    // The icon and its room shrink together when the page is too short for them.
    const double room = m_iconLength + 2 * iconPadding;
    const double free = std::max(0.0, height() - bottomPadding - text);
    // With an icon length of 128 and a padding of 16, the room is 160; if only 80 is free, the
    // scale is 0.5, giving a 64 icon with 8 above and below. The width bounds the scale the same
    // way.
    const double scale = std::clamp(std::min(free / room, width / room), 0.0, 1.0);
    // Without an image the icon takes no height, but its scaled padding is still counted.
    const double side = m_icon->hasImage() ? m_iconLength * scale : 0;
    const double padding = iconPadding * scale;
    const double total = text + side + 2 * padding + bottomPadding;
    // The block is centred, but its top never goes above the view when it is taller than the view.
    double y = std::max(0.0, (height() - total) / 2) + titleTopPadding;
    m_version->setGeometry(0, px(y), width, versionHeight);
    y += versionHeight + titleSpacing;
    m_heading->setGeometry(0, px(y), width, headingHeight);
    y += headingHeight + padding;
    m_icon->setGeometry(px((width - side) / 2), px(y), px(side), px(side));
}

void WhatsNewRootView::resizeEvent(QResizeEvent*)
{
    layoutContent();
}

bool WhatsNewRootView::event(QEvent* event)
{
    // The base class handles the event first, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    // The labels take their fonts when first shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::FontChange)
        layoutContent();
    return handled;
}

} // namespace tidemark
