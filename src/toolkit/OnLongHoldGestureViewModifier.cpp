/*
 * Watches a view's mouse events through an event filter and drives one QTimer. A left press starts
 * the timer, and each timeout calls perform(true) and marks the hold. Release, a drag past
 * maximumDistance, or hiding stops the timer and sends perform(false) once, but only if a hold had
 * begun. The filter always returns false, so the view still receives every event.
 */
#include "toolkit/OnLongHoldGestureViewModifier.hpp"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tidemark {

OnLongHoldGestureViewModifier::OnLongHoldGestureViewModifier(
    QWidget* view, double minimumDuration, std::function<void(bool)> perform)
    : QObject(view)
    , m_minimumDuration(minimumDuration)
    , m_perform(std::move(perform))
{
    // A precise timer keeps short intervals, down to minimumInterval, from being coarsened.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &OnLongHoldGestureViewModifier::tick);
    view->installEventFilter(this);
}

std::chrono::milliseconds OnLongHoldGestureViewModifier::interval(double minimumDuration)
{
    // For example, a minimum duration of 1.2 gives 0.7 s, which is 700 ms. A duration of 0.5 or
    // less gives 0, which is raised to 10 ms.
    const double seconds = std::max(0.0, minimumDuration - longPressMinimumDuration);
    return std::max(minimumInterval, std::chrono::milliseconds(std::llround(seconds * 1000)));
}

bool OnLongHoldGestureViewModifier::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A left press while the timer runs neither restarts it nor moves the press position.
        if (mouse->button() == Qt::LeftButton && !m_timer.isActive()) {
            m_pressPosition = mouse->position().toPoint();
            pressing(true);
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint moved = mouse->position().toPoint() - m_pressPosition;
        // Distance is measured from the press position and only while the timer is active.
        if (m_timer.isActive() && std::hypot(moved.x(), moved.y()) > maximumDistance)
            pressing(false);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressing(false);
        break;
    case QEvent::Hide:
        pressing(false);
        break;
    default:
        break;
    }
    return false;
}

void OnLongHoldGestureViewModifier::pressing(bool isPressing)
{
    if (isPressing) {
        m_timer.start(interval(m_minimumDuration));
        return;
    }
    m_timer.stop();
    // A press that ends before the first timeout sends nothing.
    if (m_isHolding) {
        m_isHolding = false;
        if (m_perform)
            m_perform(false);
    }
}

void OnLongHoldGestureViewModifier::tick()
{
    if (m_perform)
        m_perform(true);
    m_isHolding = true;
}

} // namespace tidemark
