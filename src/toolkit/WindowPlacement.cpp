/*
 * Geometry helpers for placing windows: they find a view's window, express the view's frame in
 * that window, carry a rectangle between widgets through global coordinates, and place one
 * rectangle beside another, kept within a screen when one is given.
 */
#include "toolkit/WindowPlacement.hpp"

#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/Window.hpp"

namespace tidemark {

QWidget* windowOfView(const QWidget* view)
{
    if (!view)
        return nullptr;
    // A parentless view counts as its own window only when it is a Window; for any other widget
    // qobject_cast gives null.
    if (!view->parentWidget())
        return qobject_cast<Window*>(const_cast<QWidget*>(view));
    return view->window();
}

Rect frameInWindow(const QWidget* view)
{
    const QWidget* window = windowOfView(view);
    // With no window, or when the view is the window itself, the frame is the view's own bounds at
    // the origin.
    if (!window || window == view)
        return { 0, 0, double(view->width()), double(view->height()) };
    const QPoint origin = view->mapTo(window, QPoint(0, 0));
    return { double(origin.x()), double(origin.y()), double(view->width()),
        double(view->height()) };
}

Rect convertRect(const Rect& frame, const QWidget* source, const QWidget* target)
{
    // A null source or target returns the rectangle unchanged.
    if (!source || !target)
        return frame;
    // Only the origin is mapped, out to the screen and back into the target; the size passes
    // through as it is.
    const QPointF onScreen = source->mapToGlobal(toQPointF(frame.origin));
    return { fromQt(target->mapFromGlobal(onScreen)), frame.size };
}

Rect placedFrame(const Rect& placed, const Rect& anchor, RectEdge edge, double spacing,
    const std::optional<Rect>& screen)
{
    Rect result = placed.adjacent(anchor, edge, spacing);
    // Without a screen the adjacent frame is returned as computed, without being kept inside
    // anything.
    if (screen)
        result = result.keptInside(*screen);
    return result;
}

} // namespace tidemark
