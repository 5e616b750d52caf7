/*
 * Lays out the popover's content: the banner strip at the top, the list and the empty view below
 * it, or the access view in their place. Store states come in through render, which sets the
 * targets of two animated values, the list's opacity and the banners' progress. Every frame of
 * either, every resize, layout request and change of the access view ends in layoutContent, which
 * places and fades the parts from those values. The first state is applied at once; later ones
 * animate.
 */
#include "menubar/views/PopoverViewWidget.hpp"

#include "menubar/views/PopoverBannersView.hpp"
#include "menubar/views/PopoverEmptyView.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "platform/ui/Animated.hpp"
#include "reminders/views/TaskListsAccessView.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Both numbers of the panel's fixed size come from one rule (a golden rectangle 230 wide
// less 102 for the header of the platform the design comes from).
constexpr double goldenRatio = 1.618034;
constexpr double designedHeight = 230 * goldenRatio - 102; // 270.15

// Holds contentHeight to the whole part of designedHeight, 270, so the fixed size stays tied to
// the rule.
static_assert(designedHeight > popoverMetrics::contentHeight
    && designedHeight < popoverMetrics::contentHeight + 1);

// Hidden at 0 or below; at 1 or above the effect is removed; in between, one effect per widget is
// made once and reused.
void setOpacity(QWidget* widget, double opacity)
{
    // A fully opaque or hidden view needs no effect (which draws it through an image).
    widget->setVisible(opacity > 0);
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

constexpr double emptyViewPadding = 40;

} // namespace

// Example: content 300 by 270 leaves a room of 220 by 190 at (40, 40); the width is min(220, 190 ×
// 1.618 ≈ 307) = 220 and the height 220 / 1.618 ≈ 136, centred at (40, 67). Content smaller than
// 80 in either direction gives zero width.
QRectF popoverEmptyViewFrame(const QRectF& content)
{
    const QRectF room = content.adjusted(
        emptyViewPadding, emptyViewPadding, -emptyViewPadding, -emptyViewPadding);
    const double width = std::max(0.0, std::min(room.width(), room.height() * goldenRatio));
    const double height = width / goldenRatio;
    return { room.center().x() - width / 2, room.center().y() - height / 2, width, height };
}

PopoverViewWidget::PopoverViewWidget(
    std::shared_ptr<PopoverViewStore> viewModel, PopoverListContainerWidget* list, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_list(list)
    , m_empty(new PopoverEmptyView(this))
    , m_listOpacity(std::make_unique<Animated<double>>(1.0))
    , m_bannerProgress(std::make_unique<Animated<double>>(0.0))
{
    m_list->setParent(this);
    // The banners see only the notifications part of the state, and their actions go back wrapped
    // as PopoverView notifications actions.
    auto bannersStore
        = m_viewModel->derived<PopoverNotificationsView::State, PopoverNotificationsView::Action>(
            [](const PopoverView::State& state) { return state.notifications; },
            [](const PopoverNotificationsView::Action& action) {
                return PopoverView::Action(PopoverView::Action::Notifications { action });
            });
    m_banners = new PopoverBannersView(std::move(bannersStore), this);
    setFixedSize(popoverMetrics::contentWidth, popoverMetrics::contentHeight);

    // Each animation frame places the parts again, so slides and fades show while they run.
    m_listFrames = m_listOpacity->onFrame([this](const double&) { layoutContent(); });
    m_bannerFrames = m_bannerProgress->onFrame([this](const double&) { layoutContent(); });
    render(m_viewModel->state(), false);
    m_subscription = m_viewModel->statePublisher().sink(
        [this](const PopoverView::State& state) { render(state, true); });
}

// Cancels the subscriptions first so neither the store nor the animations call back into the
// widget while it is taken apart.
PopoverViewWidget::~PopoverViewWidget()
{
    m_subscription.cancel();
    m_listFrames.cancel();
    m_bannerFrames.cancel();
}

double PopoverViewWidget::listOpacity() const
{
    return m_listOpacity->value();
}

double PopoverViewWidget::bannerProgress() const
{
    return m_bannerProgress->value();
}

QSize PopoverViewWidget::sizeHint() const
{
    return { popoverMetrics::contentWidth, popoverMetrics::contentHeight };
}

void PopoverViewWidget::render(const PopoverView::State& state, bool animated)
{
    m_empty->setPlaying(state.emptyStateIsPlaying);
    // Only a change of emptiness moves the fade; an empty list targets 0, which shows the empty
    // view at full opacity.
    if (m_shownEmpty != state.isEmpty) {
        // No value means no state shown yet, so the first state jumps straight to its target.
        const bool first = !m_shownEmpty.has_value();
        m_shownEmpty = state.isEmpty;
        const double target = state.isEmpty ? 0.0 : 1.0;
        if (first || !animated)
            m_listOpacity->jump(target);
        else
            m_listOpacity->setTarget(target, Animation::easeInOut().delayed(0.5));
    }
    const bool hasBanners = !state.notifications.notifications.empty()
        || state.notifications.failure.has_value()
        || state.notifications.keptUnreadable.has_value();
    if (m_shownBanners != hasBanners) {
        const bool first = !m_shownBanners.has_value();
        m_shownBanners = hasBanners;
        const double target = hasBanners ? 1.0 : 0.0;
        if (first || !animated)
            m_bannerProgress->jump(target);
        else
            m_bannerProgress->setTarget(target, Animation::spring(0.5, 1.0, 0.0));
    }
    layoutContent();
}

void PopoverViewWidget::setAccessView(TaskListsAccessView* view)
{
    m_access = view;
    m_access->setParent(this);
    m_access->setShowingHandler([this](bool) { layoutContent(); });
    layoutContent();
}

void PopoverViewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

bool PopoverViewWidget::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        layoutContent();
    return QWidget::event(event);
}

void PopoverViewWidget::layoutContent()
{
    const int width = this->width();
    const double progress = std::clamp(m_bannerProgress->value(), 0.0, 1.0);
    // At the popover's width: a failure's words wrap over as many lines as they need.
    const int naturalHeight = m_banners->hasHeightForWidth() ? m_banners->heightForWidth(width)
                                                             : m_banners->sizeHint().height();
    // While the strip slides out its rows may already be gone, but it keeps its natural height
    // until progress reaches 0.
    const int bannerHeight = m_banners->rows().empty() && progress <= 0 ? 0 : naturalHeight;
    // The strip slides down from above the top edge; what it covers the content gives up.
    const int shown = int(std::lround(bannerHeight * progress));
    m_banners->setGeometry(0, shown - bannerHeight, width, bannerHeight);
    m_banners->setVisible(shown > 0);
    const QRect content(0, shown, width, height() - shown);
    m_list->setGeometry(content);
    m_empty->setGeometry(popoverEmptyViewFrame(QRectF(content)).toRect());

    const double opacity = std::clamp(m_listOpacity->value(), 0.0, 1.0);
    // The access view takes the whole content area, and the list and empty view hide whatever the
    // fade stands at.
    if (m_access && m_access->isShowing()) {
        // Nothing can be listed: no empty list, no demonstration of how to add to it.
        m_access->setGeometry(content);
        m_access->show();
        m_list->hide();
        m_empty->hide();
    } else {
        if (m_access)
            m_access->hide();
        setOpacity(m_list, opacity);
        setOpacity(m_empty, 1.0 - opacity);
    }
    // Raised last so the strip draws over the list it slides across.
    m_banners->raise();
}

} // namespace tidemark
