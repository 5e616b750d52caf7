/*
 * Keeps a sibling widget under a target widget and paints the target's rounded-rectangle shadow on
 * it. An event filter on the target calls follow on each move, resize, show, hide or restacking of
 * the target. follow sizes the view to cover both the target and its offset, grown shadow, stacks
 * it beneath the target and copies the target's visibility. paintEvent then draws the shadow,
 * clipped away from the straight middle of the target.
 */
#include "toolkit/DropShadowView.hpp"

#include "toolkit/ContinuousCorners.hpp"

#include <QEvent>
#include <QPainter>

namespace tidemark {

DropShadowView::DropShadowView(QWidget* target, double cornerRadius, const Shadow& shadow)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_cornerRadius(cornerRadius)
    , m_shadow(shadow)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    target->installEventFilter(this);
    follow();
}

void DropShadowView::setShadow(const Shadow& shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    follow();
    update();
}

void DropShadowView::follow()
{
    if (!m_target)
        return;
    const double reach = shadowExtent(m_shadow);
    // Example: a 100×50 target at (10,10) with offset (0,2) and extent 8 casts a shadow from (2,4)
    // to (118,70). The union keeps the target's own rectangle covered even when the offset moves
    // the shadow further than its reach.
    const QRectF around = QRectF(m_target->geometry())
                              .translated(m_shadow.offset)
                              .adjusted(-reach, -reach, reach, reach)
                              .united(QRectF(m_target->geometry()));
    setGeometry(around.toAlignedRect());
    stackUnder(m_target);
    // Hides along with the target, so no shadow is left standing where the target was.
    setVisible(m_target->isVisibleTo(parentWidget()));
}

void DropShadowView::paintEvent(QPaintEvent*)
{
    if (!m_target)
        return;
    QPainter painter(this);
    const QRectF shape = QRectF(m_target->geometry()).translated(-QPointF(pos()));
    // The shadow is cast around the surface: what lies under its straight inner part stays
    // undrawn, which spares most of the blending of a large card.
    const double inset = m_cornerRadius * continuousCornerExtent + 1;
    const QRect inner = shape.adjusted(inset, inset, -inset, -inset).toAlignedRect();
    // A shape too small to have an inner part leaves the whole view unclipped.
    if (inner.width() > 0 && inner.height() > 0)
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(inner)));
    paintDropShadow(painter, shape, m_cornerRadius, m_shadow);
}

bool DropShadowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    // Returns false so the target still receives every event it is sent.
    return false;
}

DropShadowView* addDropShadow(QWidget* target, double cornerRadius, const Shadow& shadow)
{
    if (!target || !target->parentWidget())
        return nullptr;
    // The view is a child of the target's parent, which owns it from here on.
    return new DropShadowView(target, cornerRadius, shadow);
}

} // namespace tidemark
