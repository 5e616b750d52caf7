/*
 * A graphics effect that draws its widget faded, shifted and scaled about an anchor point. The
 * anchor is given as a fraction of the widget's bounds. A resting appearance draws the source
 * untouched, and the reported bounds grow to cover wherever the moved drawing reaches.
 */
#include "platform/ui/TransitionEffect.hpp"

#include "platform/ui/QtGeometry.hpp"

#include <QPainter>
#include <QTransform>

namespace tidemark {

namespace {

QTransform transformOf(const TransitionAppearance& look, const QRectF& bounds)
{
    // The anchor is a fraction of the bounds: anchor (0.5, 0.5) on bounds (0, 0, 100, 40) stands
    // at (50, 20).
    const QPointF anchor(
        bounds.x() + bounds.width() * look.anchor.x, bounds.y() + bounds.height() * look.anchor.y);
    QTransform transform;
    // Points take these steps in reverse order: scale 0.5 about (50, 20) sends (100, 40) to (75,
    // 30), and the offset then shifts it.
    transform.translate(look.offset.width, look.offset.height);
    transform.translate(anchor.x(), anchor.y());
    transform.scale(look.scale, look.scale);
    transform.translate(-anchor.x(), -anchor.y());
    return transform;
}

} // namespace

TransitionEffect::TransitionEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void TransitionEffect::setAppearance(const TransitionAppearance& appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    // The bounding rect depends on the appearance, so Qt must be told it changed.
    updateBoundingRect();
    update();
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const
{
    if (m_appearance.isIdentity())
        return rect;
    return rect.united(transformOf(m_appearance, rect).mapRect(rect));
}

void TransitionEffect::draw(QPainter* painter)
{
    if (m_appearance.isIdentity()) {
        drawSource(painter);
        return;
    }
    // Fully faded or shrunk to nothing, there is nothing to draw.
    if (m_appearance.opacity <= 0 || m_appearance.scale <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (pixmap.isNull())
        return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * m_appearance.opacity);
    // Combined with the painter's transform rather than replacing it.
    painter->setTransform(transformOf(m_appearance, bounds), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace tidemark
