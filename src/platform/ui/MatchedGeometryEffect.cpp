/*
 * Ties one widget to an id of a shared namespace. A source watches its own move, resize, show and
 * hide events to publish or withdraw its global frame. A follower subscribes once and sets its
 * geometry from each frame it is given.
 */
#include "platform/ui/MatchedGeometryEffect.hpp"

#include "platform/ui/QtGeometry.hpp"

#include <QEvent>

namespace tidemark {

MatchedGeometryEffect::MatchedGeometryEffect(
    QWidget* widget, MatchedGeometryNamespace space, std::string id, bool isSource)
    : QObject(widget)
    , m_widget(widget)
    , m_space(std::move(space))
    , m_id(std::move(id))
    , m_isSource(isSource)
{
    // A null widget leaves the effect inert, with no filter and no subscription.
    if (!widget)
        return;
    if (m_isSource) {
        widget->installEventFilter(this);
        if (widget->isVisible())
            publish();
    } else {
        m_following = m_space.follow(m_id, [this](const Rect& frame) { follow(frame); });
    }
}

MatchedGeometryEffect::~MatchedGeometryEffect()
{
    // Cancelling first stops frames reaching this object while it is destroyed.
    m_following.cancel();
    if (m_isSource)
        m_space.withdraw(m_id);
}

bool MatchedGeometryEffect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (m_widget->isVisible())
                publish();
            break;
        case QEvent::Hide:
            m_space.withdraw(m_id);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MatchedGeometryEffect::publish()
{
    // The frame is published in global coordinates, so widgets under different parents can share
    // it.
    const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
    m_space.publish(m_id, { fromQt(origin), fromQt(m_widget->size()) });
}

void MatchedGeometryEffect::follow(const Rect& frame)
{
    if (!m_widget)
        return;
    QWidget* parent = m_widget->parentWidget();
    // A widget without a parent is a top-level window, whose geometry is already in global
    // coordinates.
    const QPointF origin = parent ? QPointF(parent->mapFromGlobal(toQPointF(frame.origin)))
                                  : toQPointF(frame.origin);
    m_widget->setGeometry(toQRect({ fromQt(origin), frame.size }));
}

} // namespace tidemark
