/*
 * Draws the drag card from a single `progress` value. `setProgress` feeds `apply`, which reads the
 * card's look for that progress from `DragDataEntryCardLook::of`, sets the time view's margins,
 * passes the progress to the time view and the controls, sets the cover's opacity and lays the
 * card out again. The widget is the card plus `shadowMargin` on every side: `resizeEvent` places
 * the content and the cover inside that inset rect, and `paintEvent` draws the surface and its
 * shadow there.
 */
#include "entry/views/DragDataEntryView.hpp"

#include "core/SharedValues.hpp"
#include "entry/YoyoLayout.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "platform/ui/Environment.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/DropShadow.hpp"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tidemark {

namespace {

// The shadow's alpha is translucentBlack's alpha scaled by progress clamped to [0, 1], so progress
// 0.5 gives half of it and 1.3 gives all of it; the radius does not depend on progress.
Shadow cardShadow(double progress)
{
    QColor colour(0, 0, 0);
    colour.setAlphaF(float(translucentBlack.alpha * std::clamp(progress, 0.0, 1.0)));
    return { colour, DragDataEntryCardLook::shadowRadius, {} };
}

} // namespace

// The accent cover over the whole card, which fades as the content fades in.
class DragDataEntryView::Cover final : public QWidget {
public:
    explicit Cover(QWidget* parent)
        : QWidget(parent)
    {
        // The cover is raised over the content, so it lets the pointer through to the fields and
        // buttons under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double opacity)
    {
        // `apply` sets the opacity on every progress step, so an unchanged value skips the
        // repaint.
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing is painted at opacity zero, and the alpha is capped at 1.
        if (m_opacity <= 0)
            return;
        QPainter painter(this);
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        accent.setAlphaF(float(std::min(1.0, m_opacity)));
        fillContinuousRoundedRect(
            painter, QRectF(rect()), DragDataEntryCardLook::cornerRadius, accent);
    }

private:
    double m_opacity = 0;
};

int DragDataEntryView::shadowMargin()
{
    // Measured on the full shadow and rounded up, so the margin holds the shadow at every
    // progress.
    return int(std::ceil(shadowExtent(cardShadow(1))));
}

DragDataEntryView::DragDataEntryView(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_timeView(new TimeViewWidget)
    , m_controls(new DataEntryControls)
    , m_cover(new Cover(this))
{
    // The time view sits above the controls with no margins or spacing, so the card's height is
    // the sum of their two heights.
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_timeView);
    column->addWidget(m_controls);
    m_timeView->setExpanded(true);
    m_controls->setCornerRadius(DragDataEntryCardLook::cornerRadius);
    apply();
}

void DragDataEntryView::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    apply();
}

QSize DragDataEntryView::cardSizeHint() const
{
    const int width = int(DragDataEntryCardLook::width);
    // Height-for-width, when the layout offers it, counts text that wraps at the card's fixed
    // width.
    const int height = m_content->layout()->hasHeightForWidth()
        ? m_content->layout()->heightForWidth(width)
        : m_content->sizeHint().height();
    return { width, height };
}

void DragDataEntryView::apply()
{
    const auto look = DragDataEntryCardLook::of(m_progress);
    const int inset = int(std::lround(look.inset));
    // The vertical margin is the inset plus `verticalInset`, and each is rounded to whole pixels.
    const int vertical = int(std::lround(look.inset + look.verticalInset));
    m_timeView->setContentsMargins(inset, vertical, inset, vertical);
    m_timeView->setProgress(m_progress);
    m_controls->setProgress(m_progress);
    m_cover->setOpacity(look.coverOpacity);
    m_content->adjustSize();
    // The widget's size is unchanged, so Qt sends no resize event; calling `resizeEvent` directly
    // places the content again at its new height.
    QResizeEvent resize(size(), size());
    resizeEvent(&resize);
    update();
}

void DragDataEntryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = shadowMargin();
    const QRect card = rect().adjusted(margin, margin, -margin, -margin);
    // The content keeps its own size, from the card's top-left corner, and is cut off where
    // the card is smaller (while it grows out of the blob).
    const int width = std::max(card.width(), int(DragDataEntryCardLook::width));
    const QLayout* column = m_content->layout();
    const int contentHeight = column->hasHeightForWidth() ? column->heightForWidth(width)
                                                          : m_content->sizeHint().height();
    // The content is never shorter than its own height, so a smaller card cuts it off, while a
    // taller card stretches it.
    m_content->setGeometry(
        QRect(card.topLeft(), QSize(width, std::max(card.height(), contentHeight))));
    m_cover->setGeometry(card);
    // Raised on every layout so that it always paints over the content.
    m_cover->raise();
}

bool DragDataEntryView::event(QEvent* event)
{
    // The window's blur came or went: the card's material changes its opacity.
    if (isEnvironmentChange(event))
        update();
    return QWidget::event(event);
}

void DragDataEntryView::paintEvent(QPaintEvent* event)
{
    const int margin = shadowMargin();
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    QPainter painter(this);
    // The shadow follows the current progress; only the damaged region is repainted.
    m_surface.paint(painter, card,
        dataEntrySurface(this, DragDataEntryCardLook::cornerRadius, cardShadow(m_progress)),
        event->region());
}

void DragDataEntryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden card releases its surface, and the next paint builds it again.
    m_surface.release();
}

} // namespace tidemark
