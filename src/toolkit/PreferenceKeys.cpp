/*
 * Publishes a view's frame or size as a preference value and keeps it current. Each function first
 * sets the value through setPreference, which reuses the view's writer for that key if it has one.
 * It then attaches a filter whose callback recomputes the value on the relevant events and pushes
 * it through the same writer. setAnyValue tells the reading ancestors, and they gather on the next
 * loop turn.
 */
#include "toolkit/PreferenceKeys.hpp"

#include "platform/ui/AncestorEventFilter.hpp"

#include <QEvent>

namespace tidemark {

namespace {

Rect boundsOf(const QWidget* view)
{
    // Bounds are in the view's own coordinates, so the origin is always zero: a 120×40 view gives
    // {0, 0, 120, 40}.
    return { 0, 0, double(view->width()), double(view->height()) };
}

Rect frameInItsWindow(const QWidget* view)
{
    const QPoint origin = positionInWindow(view);
    return { double(origin.x()), double(origin.y()), double(view->width()),
        double(view->height()) };
}

} // namespace

PreferenceWriter* applyLocalFrameModifier(QWidget* view)
{
    PreferenceWriter* writer = setPreference<FramePreferenceKey>(view, boundsOf(view));
    new AncestorEventFilter(
        view,
        [view, writer](QWidget* watched, QEvent* event) {
            // Local bounds depend only on the size, so only the view's own Resize matters.
            if (watched == view && event->type() == QEvent::Resize)
                writer->setAnyValue(FramePreferenceKey::Value(boundsOf(view)));
        },
        writer);
    return writer;
}

PreferenceWriter* applyGlobalFrameModifier(QWidget* view)
{
    PreferenceWriter* writer = setPreference<FramePreferenceKey>(view, frameInItsWindow(view));
    new AncestorEventFilter(
        view,
        [view, writer](QWidget* watched, QEvent* event) {
            // A window's own moves leave positions inside it unchanged, so window events are
            // dropped unless the view itself is the window.
            if (watched->isWindow() && watched != view)
                return;
            const auto type = event->type();
            // ParentChange counts too, because reparenting changes where the view sits in its
            // window.
            if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange)
                writer->setAnyValue(FramePreferenceKey::Value(frameInItsWindow(view)));
        },
        writer);
    return writer;
}

PreferenceWriter* applySizeModifier(QWidget* view)
{
    PreferenceWriter* writer = setPreference<SizePreferenceKey>(
        view, Size { double(view->width()), double(view->height()) });
    new AncestorEventFilter(
        view,
        [view, writer](QWidget* watched, QEvent* event) {
            if (watched == view && event->type() == QEvent::Resize)
                writer->setAnyValue(Size { double(view->width()), double(view->height()) });
        },
        writer);
    return writer;
}

} // namespace tidemark
