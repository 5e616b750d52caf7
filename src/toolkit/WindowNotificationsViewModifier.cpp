/*
 * Reports one kind of window event to a callback. An ancestor filter passes each event from the
 * view and its ancestors to handle. On a parent change, handle queues a fresh lookup of the
 * window; otherwise it calls the callback only for the event type that matches the notification,
 * and only when the event comes from the window found. The window is read by a queued call, after
 * the events that queued it have been handled.
 */
#include "toolkit/WindowNotificationsViewModifier.hpp"

#include "platform/ui/AncestorEventFilter.hpp"

#include <QEvent>
#include <QTimer>

namespace tidemark {

namespace {

// Maps each notification to the single QEvent type it stands for; the return after the switch
// covers a value outside the enum.
bool matches(WindowNotification notification, QEvent::Type type)
{
    switch (notification) {
    case WindowNotification::didResignKey:
        return type == QEvent::WindowDeactivate;
    case WindowNotification::willClose:
        return type == QEvent::Close;
    case WindowNotification::didBecomeKey:
        return type == QEvent::WindowActivate;
    case WindowNotification::didMove:
        return type == QEvent::Move;
    }
    return false;
}

} // namespace

WindowNotificationsViewModifier::WindowNotificationsViewModifier(
    QWidget* view, WindowNotification notification, std::function<void(QWidget* window)> perform)
    : QObject(view)
    , m_view(view)
    , m_notification(notification)
    , m_perform(std::move(perform))
{
    new AncestorEventFilter(
        view, [this](QWidget* watched, QEvent* event) { handle(watched, event); }, this);
    // Even the first lookup is queued, so no event is reported on the view's own turn of the loop.
    findWindowLater();
}

void WindowNotificationsViewModifier::findWindowLater()
{
    // Several parent changes within one turn of the loop share a single queued lookup.
    if (m_findPending)
        return;
    m_findPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_findPending = false;
            // Read when the queued call runs, so the view's parent chain is the one in place after
            // the reparenting that asked for it.
            m_window = m_view->window();
        },
        Qt::QueuedConnection);
}

void WindowNotificationsViewModifier::handle(QWidget* watched, QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        findWindowLater();
        return;
    }
    // Drops events that arrive before a window is found, events from any other ancestor, events
    // from a widget that is no longer top-level, and events of any other type.
    if (!m_window || watched != m_window || !watched->isWindow()
        || !matches(m_notification, event->type()))
        return;
    if (m_perform)
        m_perform(m_window);
}

} // namespace tidemark
