#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tidemark {

// Carries a rectangle from one window's content coordinates into another's, for example the
// menu-bar icon's frame into a screen-sized overlay, so that what the overlay draws starts
// exactly over the icon. Every coordinate here counts from the top left, so the conversion
// is a pass through the screen and back, and holds for windows of any size.
struct ViewToWindowConverter {
    // A rectangle in the content coordinates of a window.
    Rect frame;
    // The window the conversion works with.
    QPointer<QWidget> window;

    bool operator==(const ViewToWindowConverter&) const = default;

    // The view's frame in its window, and that window; none when the view lies in no window.
    static std::optional<ViewToWindowConverter> make(const QWidget* view);

    // `frame` taken as lying in `source`, converted into `window`.
    Rect convertFrom(const QWidget* source) const;
    // `frame` taken as lying in `window`, converted into `target`.
    Rect convertTo(const QWidget* target) const;
};

} // namespace tidemark
