/*
 * Turns raw presses, moves and releases into drag phases. A drag begins only once the pointer is
 * `minimumDistance` from the press. Each value predicts an end by extending the velocity since the
 * previous sample over `predictionHorizon`. HoverTracker starts a timer on hover over an idle or
 * selected status, switches to hovering when it fires, and restores the earlier status when the
 * hover ends.
 */
#include "entry/DragCapture.hpp"

#include <cmath>

namespace tidemark {

void DragCapture::press(Point location, Date time)
{
    m_pressed = true;
    m_began = false;
    m_start = location;
    m_lastLocation = location;
    m_lastTime = time;
    m_lastValue.reset();
}

AnyDragGestureValue DragCapture::valueAt(Point location, Date time)
{
    // At zero or negative elapsed time the velocity stays zero, so the predicted end is the
    // location itself. From (0,0) to (10,0) in 0.5 s the velocity is 20 per second, and the
    // predicted x is 10 + 20 × predictionHorizon.
    const double elapsed = timeIntervalBetween(m_lastTime, time);
    Point velocity;
    if (elapsed > 0) {
        velocity = { (location.x - m_lastLocation.x) / elapsed,
            (location.y - m_lastLocation.y) / elapsed };
    }
    AnyDragGestureValue value;
    value.time = time;
    value.location = location;
    value.startLocation = m_start;
    value.translation = { location.x - m_start.x, location.y - m_start.y };
    value.predictedEndLocation = { location.x + velocity.x * predictionHorizon,
        location.y + velocity.y * predictionHorizon };
    value.predictedEndTranslation
        = { value.predictedEndLocation.x - m_start.x, value.predictedEndLocation.y - m_start.y };
    m_lastLocation = location;
    m_lastTime = time;
    m_lastValue = value;
    return value;
}

std::vector<DragCaptureOutput> DragCapture::move(Point location, Date time)
{
    if (!m_pressed)
        return {};
    if (!m_began) {
        const double distance = std::hypot(location.x - m_start.x, location.y - m_start.y);
        // The negated test also holds a distance that is not a number below the threshold. Short
        // moves still update the last sample, so the first velocity is measured from the last
        // short move.
        if (!(distance >= minimumDistance)) {
            m_lastLocation = location;
            m_lastTime = time;
            return {};
        }
        m_began = true;
        const AnyDragGestureValue value = valueAt(location, time);
        // Both outputs share one value; only the changed output has its flag set.
        return { DragCaptureOutput { DragGesturePhase::begin, value, false },
            DragCaptureOutput { DragGesturePhase::changed, value, true } };
    }
    return { DragCaptureOutput { DragGesturePhase::changed, valueAt(location, time), true } };
}

std::optional<DragCaptureOutput> DragCapture::release(Point location, Date time)
{
    const bool began = m_began;
    m_pressed = false;
    m_began = false;
    if (!began)
        return std::nullopt;
    return DragCaptureOutput { DragGesturePhase::ended, valueAt(location, time), false };
}

std::optional<DragCaptureOutput> DragCapture::cancel()
{
    const bool began = m_began;
    m_pressed = false;
    m_began = false;
    // Cancelling a drag ends it with the last value given, since there is no new location.
    if (!began || !m_lastValue)
        return std::nullopt;
    return DragCaptureOutput { DragGesturePhase::ended, *m_lastValue, false };
}

HoverTracker::Effects HoverTracker::hover(bool isHovering, ZevovozoStatus status)
{
    Effects effects;
    if (isHovering && (status == ZevovozoStatus::idle || status == ZevovozoStatus::selected)) {
        effects.startTimer = true;
        return effects;
    }
    // The earlier status is restored only if the timer set hovering and the status is still
    // hovering.
    if (m_previous && status == ZevovozoStatus::hovering) {
        effects.status = *m_previous;
        m_previous.reset();
    }
    effects.cancelTimer = true;
    return effects;
}

HoverTracker::Effects HoverTracker::timerFired(ZevovozoStatus status)
{
    m_previous = status;
    return { false, true, ZevovozoStatus::hovering };
}

HoverTracker::Effects HoverTracker::statusChanged(ZevovozoStatus status)
{
    Effects effects;
    // A status that becomes idle or selected drops a pending hover timer.
    if (status == ZevovozoStatus::idle || status == ZevovozoStatus::selected)
        effects.cancelTimer = true;
    return effects;
}

} // namespace tidemark
