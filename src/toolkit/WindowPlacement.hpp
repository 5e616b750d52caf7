#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QWidget>

#include <optional>

namespace tidemark {

// The window a view lies in: its top-level ancestor. A view without a parent lies in no
// window, unless it is itself one of the application's windows.
QWidget* windowOfView(const QWidget* view);

// A view's frame in the coordinates of its window's content (top-left origin).
Rect frameInWindow(const QWidget* view);

// Converts a rectangle in `source`'s content coordinates into `target`'s.
Rect convertRect(const Rect& frame, const QWidget* source, const QWidget* target);

// Where `placed`, of the given size, goes against `anchor` on `screen`: the placement rule
// of WindowValet without any window, so it can be checked with plain rectangles.
Rect placedFrame(const Rect& placed, const Rect& anchor, RectEdge edge, double spacing,
    const std::optional<Rect>& screen);

} // namespace tidemark
