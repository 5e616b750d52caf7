/*
 * Turns a top-level widget into xcb requests on Qt's connection: a transparent background pixel,
 * and the Shape extension's input and bounding shapes. Each entry first resolves the widget to its
 * connection and native window through targetOf, and returns false where that fails. Both shape
 * setters go through setShape, which also checks for the extension and scales the rectangles to
 * device pixels. Without xcb nothing here is built; with xcb but without the shape headers, both
 * shape setters return false. Nothing here flushes the connection.
 */
#include "platform/ui/X11WindowShapes.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/X11Xcb.hpp"

#include <QWidget>
#include <QWindow>

#ifdef TIDEMARK_HAVE_XCB_SHAPE
#include <xcb/shape.h>

#include <QtMath>
#endif

namespace tidemark::x11 {

bool setTransparentBackground(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return false;
    const auto [c, w] = *target;
    // The window's format as made: with an alpha channel, Qt chose a 32-bit visual for it.
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->format().hasAlpha())
        return false;
    // On a visual with an alpha channel, pixel 0 has every channel, alpha included, at zero.
    const uint32_t transparent = 0;
    xcb_change_window_attributes(c, w, XCB_CW_BACK_PIXEL, &transparent);
    return true;
}

#ifdef TIDEMARK_HAVE_XCB_SHAPE
namespace {

bool hasShapeExtension(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shape_id);
    // xcb keeps the answer per connection, so only the first call asks the server; `present` is
    // false where the server lacks Shape.
    return extension && extension->present;
}

// Rectangles in device pixels, as the X server counts them.
std::vector<xcb_rectangle_t> deviceRectangles(QWidget* window, const std::vector<QRect>& rects)
{
    const qreal ratio = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> result;
    result.reserve(rects.size());
    for (const QRect& rect : rects) {
        // Empty rectangles are dropped, so a list of only empty ones sets an empty shape.
        if (rect.isEmpty())
            continue;
        // Rounds outward so every device pixel a logical rectangle touches is covered: at ratio
        // 1.5, left 1 and width 3 give floor(1.5) = 1 and ceil(4 × 1.5) − 1 = 5, so width 5.
        const QRect scaled(QPoint(qFloor(rect.left() * ratio), qFloor(rect.top() * ratio)),
            QPoint(qCeil((rect.right() + 1) * ratio) - 1, qCeil((rect.bottom() + 1) * ratio) - 1));
        result.push_back({ static_cast<int16_t>(scaled.x()), static_cast<int16_t>(scaled.y()),
            static_cast<uint16_t>(scaled.width()), static_cast<uint16_t>(scaled.height()) });
    }
    return result;
}

bool setShape(
    QWidget* window, xcb_shape_kind_t kind, const std::optional<std::vector<QRect>>& rects)
{
    const std::optional<Target> target = targetOf(window);
    if (!target || !hasShapeExtension(target->c))
        return false;
    const auto [c, w] = *target;
    if (!rects) {
        // Setting the None pixmap removes this kind of shape, which puts back the window's
        // default.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, w, 0, 0, XCB_PIXMAP_NONE);
        return true;
    }
    const std::vector<xcb_rectangle_t> device = deviceRectangles(window, *rects);
    // The offsets 0, 0 keep the rectangles in the window's own coordinates, and UNSORTED promises
    // no order; zero rectangles give an empty shape.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
        static_cast<uint32_t>(device.size()), device.data());
    return true;
}

} // namespace

bool setInputShape(QWidget* window, const std::optional<std::vector<QRect>>& rects)
{
    return setShape(window, XCB_SHAPE_SK_INPUT, rects);
}

bool setBoundingShape(QWidget* window, const std::optional<std::vector<QRect>>& rects)
{
    return setShape(window, XCB_SHAPE_SK_BOUNDING, rects);
}
#else
bool setInputShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}

bool setBoundingShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
#endif

} // namespace tidemark::x11

#endif
