/*
 * A widget that paints an `AnimatedBlobIcon` in the largest centred square it has, repainting on
 * every animated frame.
 */
#include "menubar/views/BlobIconView.hpp"

#include "toolkit/Style.hpp"

#include <QPainter>

#include <algorithm>

namespace tidemark {

BlobIconView::BlobIconView(QWidget* parent)
    : QWidget(parent)
{
    // `update` schedules a repaint rather than painting at once.
    m_icon.setOnFrame([this] { update(); });
}

void BlobIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double side = std::min(width(), height());
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    // The padding is read from a look resolved at the full side; the look is then resolved again
    // for the side minus the padding on both edges, so side 16 with padding 2 resolves at 12.
    const double padding = m_icon.shown(side).padding;
    const BlobIcon::State state = m_icon.shown(side - 2 * padding);
    // Text colour blended towards highlight by the accent amount.
    const QColor tint = blendedColor(palette().color(QPalette::Active, QPalette::WindowText),
        palette().color(QPalette::Active, QPalette::Highlight), m_icon.accent());
    paintBlobIcon(painter,
        area.adjusted(state.padding, state.padding, -state.padding, -state.padding), state, tint);
}

} // namespace tidemark
