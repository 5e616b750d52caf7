/*
 * Turns the pointer events of one view into a pull. The view hands in press, move and release;
 * `DragCapture` turns them into outputs, which `deliver` passes to the handler, and the first
 * output that sets dragging writes `dragging` to the status. Hover changes and the status go to
 * `HoverTracker`, whose effects set the status and start or stop a single-shot timer. The pointer
 * is grabbed once a pull starts dragging. `m_releasingGrab` marks this object's own releases, so
 * the event filter treats only an ungrab from elsewhere, or a hide, as a lost pull.
 */
#include "entry/views/DragEventViewModifier.hpp"

#include "entry/YoyoAnimation.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/QtGeometry.hpp"

#include <QEvent>
#include <QMouseEvent>

namespace tidemark {

// The view is the QObject parent, so this object is destroyed with the view; `m_view` is a
// QPointer because the view may already be gone.
DragEventViewModifier::DragEventViewModifier(
    QWidget* view, std::function<QRectF()> hitArea, Binding<ZevovozoStatus> status, Handler handler)
    : QObject(view)
    , m_view(view)
    , m_hitArea(std::move(hitArea))
    , m_status(std::move(status))
    , m_handler(std::move(handler))
    , m_now([] { return SystemClock {}.now(); })
{
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(HoverTracker::delayMilliseconds);
    // When the timer fires, the tracker is asked again with the status as it is at that moment.
    connect(&m_hoverTimer, &QTimer::timeout, this,
        [this] { apply(m_hover.timerFired(m_status.get())); });
    // The filter only watches for ungrab, hide and leave; the pointer events come in through
    // press, move and release.
    view->installEventFilter(this);
}

DragEventViewModifier::~DragEventViewModifier()
{
    releaseGrab();
}

void DragEventViewModifier::writeStatus(ZevovozoStatus status)
{
    // Every status this object writes is animated in the yoyo spring.
    withAnimation(Animation(yoyoSpring()), [&] { m_status.set(status); });
}

void DragEventViewModifier::apply(const HoverTracker::Effects& effects)
{
    // Effects apply in this order, so a result that both cancels and starts the timer restarts it.
    if (effects.status)
        writeStatus(*effects.status);
    if (effects.cancelTimer)
        m_hoverTimer.stop();
    if (effects.startTimer)
        m_hoverTimer.start();
}

void DragEventViewModifier::deliver(const std::optional<DragCaptureOutput>& output)
{
    if (!output)
        return;
    if (m_handler)
        m_handler(output->phase, output->value);
    // The handler runs first, and the status is written only when it differs, so moves after the
    // first do not start a new animation each time.
    if (output->setsDragging && m_status.get() != ZevovozoStatus::dragging)
        writeStatus(ZevovozoStatus::dragging);
}

void DragEventViewModifier::lost()
{
    // The flag is cleared before releasing, and `m_releasingGrab` makes the filter ignore the
    // UngrabMouse that this release sends, which would otherwise call `lost` again.
    const bool grabbed = m_grabbed;
    m_grabbed = false;
    if (grabbed && m_view && QWidget::mouseGrabber() == m_view) {
        m_releasingGrab = true;
        m_view->releaseMouse();
        m_releasingGrab = false;
    }
    // The cancel output is delivered before `pressEnded`, so the false passed to `m_onPress` comes
    // after the pull's end.
    deliver(m_capture.cancel());
    pressEnded();
}

void DragEventViewModifier::pressEnded()
{
    if (m_onPress)
        m_onPress(false);
}

bool DragEventViewModifier::press(QMouseEvent* event)
{
    // A press while a pull still runs: its release went elsewhere (the grab was lost). That
    // pull ends here, so this one begins afresh.
    if (m_capture.isPressed())
        lost();
    // The press area, when set, replaces the hit area; only a left-button press inside it is
    // taken.
    const QRectF area = m_pressArea ? m_pressArea() : m_hitArea();
    if (event->button() != Qt::LeftButton || !area.contains(event->position()))
        return false;
    // Global coordinates, so the values stay consistent if the view itself moves.
    m_capture.press(fromQt(event->globalPosition()), m_now());
    if (m_onPress)
        m_onPress(true);
    return true;
}

bool DragEventViewModifier::move(QMouseEvent* event)
{
    if (m_capture.isPressed() && !(event->buttons() & Qt::LeftButton)) {
        // The button came up where the pointer was not ours: the pull ends here.
        lost();
    }
    // With no press under way the move only tracks hover.
    if (!m_capture.isPressed()) {
        hover(event->position());
        return false;
    }
    const bool wasDragging = m_capture.isDragging();
    for (const DragCaptureOutput& output : m_capture.move(fromQt(event->globalPosition()), m_now()))
        deliver(output);
    // The grab is taken once, at the move where the capture first starts dragging.
    if (!wasDragging && m_capture.isDragging() && m_view && !m_grabbed) {
        // From here the icon keeps the pointer, whatever windows open over it.
        m_grabbed = true;
        m_view->grabMouse();
    }
    return true;
}

bool DragEventViewModifier::release(QMouseEvent* event)
{
    if (!m_capture.isPressed())
        return false;
    // Read before the release, so a press that never dragged returns false and the view can treat
    // it as a click.
    const bool wasDragging = m_capture.isDragging();
    const auto output = m_capture.release(fromQt(event->globalPosition()), m_now());
    // The grab goes first, then the output, then `pressEnded`, which keeps the press false last.
    releaseGrab();
    deliver(output);
    pressEnded();
    return wasDragging;
}

void DragEventViewModifier::releaseGrab()
{
    if (!m_grabbed)
        return;
    m_grabbed = false;
    if (m_view) {
        m_releasingGrab = true;
        m_view->releaseMouse();
        m_releasingGrab = false;
    }
}

void DragEventViewModifier::hover(QPointF local)
{
    // Hover always tests the hit area, even when a wider press area is set.
    setHovering(m_hitArea().contains(local));
}

void DragEventViewModifier::leave()
{
    setHovering(false);
}

void DragEventViewModifier::setHovering(bool hovering)
{
    // Only real changes reach the tracker, so repeated moves inside the area do not restart its
    // timer.
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    apply(m_hover.hover(hovering, m_status.get()));
}

void DragEventViewModifier::statusChanged(ZevovozoStatus status)
{
    apply(m_hover.statusChanged(status));
}

bool DragEventViewModifier::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects pass through untouched.
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::UngrabMouse:
        // The ungrab this object caused itself is ignored.
        if (m_releasingGrab)
            break;
        [[fallthrough]];
    case QEvent::Hide:
        // The pointer was taken from the icon mid-pull (another grab, the icon hidden): the
        // pull ends where it was.
        if (m_capture.isPressed())
            lost();
        break;
    case QEvent::Leave:
        leave();
        break;
    default:
        break;
    }
    // The filter only observes and never consumes an event.
    return QObject::eventFilter(watched, event);
}

} // namespace tidemark
