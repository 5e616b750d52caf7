/*
 * Draws the source view's pixmap at its offset after passing it through eraseWithMask with the
 * effect's alignment and mask.
 */
#include "toolkit/ReverseMaskEffect.hpp"

#include <QImage>
#include <QPainter>

namespace tidemark {

ReverseMaskEffect::ReverseMaskEffect(Qt::Alignment alignment, MaskShape mask, QObject* parent)
    : QGraphicsEffect(parent)
    , m_alignment(alignment)
    , m_mask(std::move(mask))
{
}

void ReverseMaskEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    // With no source pixmap, nothing is drawn.
    if (source.isNull())
        return;
    // eraseWithMask gets a 32-bit premultiplied image, whatever format the pixmap had.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    eraseWithMask(image, bounds, m_alignment, m_mask);
    painter->drawImage(offset, image);
}

} // namespace tidemark
