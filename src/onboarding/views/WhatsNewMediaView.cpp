/*
 * Draws a page's cached picture, in its palette's light or dark appearance, scaled into the page's
 * frame and clipped to the view.
 */
#include "onboarding/views/WhatsNewMediaView.hpp"

#include "platform/ui/ColorScheme.hpp"

#include <QPainter>
#include <QPicture>

namespace tidemark {

WhatsNewMediaView::WhatsNewMediaView(WhatsNewPicturePage page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_frame(whatsNewPictureFrame(page))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRectF WhatsNewMediaView::pictureRect() const
{
    const QSizeF size = m_frame.size;
    // A 600 × 400 view with a 1280 × 832 frame and no offset puts the frame at (-340, -216), so
    // the picture overflows on every side and is cut off.
    return QRectF(
        QPointF(width() - size.width(), height() - size.height()) / 2 + m_frame.offset, size);
}

void WhatsNewMediaView::paintEvent(QPaintEvent*)
{
    const QPicture picture = whatsNewPicture(m_page, colorScheme(palette()));
    const QRect bounds = picture.boundingRect();
    // An empty bounding rectangle would divide by zero in the scale below.
    if (bounds.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    const QRectF target = pictureRect();
    painter.translate(target.topLeft());
    painter.scale(target.width() / bounds.width(), target.height() / bounds.height());
    // Drawing at minus the bounding rectangle's corner brings the picture's corner onto the
    // frame's corner.
    painter.drawPicture(-bounds.topLeft(), picture);
}

} // namespace tidemark
