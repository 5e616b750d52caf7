/*
 * Paints a fixed stack of a top dot, a connecting bar and a bottom dot, whose rectangles
 * BlobiconShapes::make derives from the three lengths and the view's current size. sizeHint asks
 * make for the same stack at a size of zero and reserves room for it around a centre line.
 * paintEvent covers the whole view in the window colour before drawing the shapes, so nothing from
 * underneath shows through.
 */
#include "entry/views/BlobiconView.hpp"

#include "entry/BlobiconShapes.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tidemark {

namespace {

// Converts the toolkit's Rect, given as an origin and a size, into a QRectF without rounding, so
// the shapes keep their fractional positions.
QRectF qRect(const Rect& rect)
{
    return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

} // namespace

BlobiconView::BlobiconView(QColor color, double topCircleLength, double bottomCircleLength,
    double connectorLength, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_topCircleLength(topCircleLength)
    , m_bottomCircleLength(bottomCircleLength)
    , m_connectorLength(connectorLength)
{
    // The view takes whatever room it is given; the drawing stays at its centre.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Safe to promise because paintEvent fills every pixel of rect() itself, so Qt can skip
    // clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize BlobiconView::sizeHint() const
{
    // Room for the whole stack around the centre.
    const auto [top, connector, bottom] = BlobiconShapes::make(
        m_topCircleLength, m_bottomCircleLength, m_connectorLength, Size { 0, 0 });
    const double width = std::max({ top.size.width, connector.size.width, bottom.size.width });
    // The stack is laid around y = 0: `above` is how far the highest shape reaches upward and
    // `below` how far the lowest reaches down.
    const double above = -std::min({ top.origin.y, connector.origin.y, bottom.origin.y });
    const double below = std::max({ top.origin.y + top.size.height,
        connector.origin.y + connector.size.height, bottom.origin.y + bottom.size.height });
    // The larger half is doubled so the stack fits when centred: for example, with 10 above and 14
    // below, the height is ceil(2 × 14) = 28.
    return QSize(static_cast<int>(std::ceil(width)),
        static_cast<int>(std::ceil(2 * std::max(above, below))));
}

void BlobiconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const auto shapes = BlobiconShapes::make(m_topCircleLength, m_bottomCircleLength,
        m_connectorLength, Size { static_cast<double>(width()), static_cast<double>(height()) });
    painter.setPen(Qt::NoPen);
    // The palette is read on every paint, so an invalid colour keeps up with the current accent.
    painter.setBrush(
        m_color.isValid() ? m_color : palette().color(QPalette::Active, QPalette::Highlight));
    painter.drawEllipse(qRect(shapes.topCircle));
    painter.drawRect(qRect(shapes.connector));
    painter.drawEllipse(qRect(shapes.bottomCircle));
}

} // namespace tidemark
