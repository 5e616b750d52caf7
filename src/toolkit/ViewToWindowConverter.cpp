/*
 * Builds and applies the converter: make records a view's frame in its window together with that
 * window, and each conversion passes that frame through screen coordinates with convertRect, in
 * one direction or the other.
 */
#include "toolkit/ViewToWindowConverter.hpp"

#include "toolkit/WindowPlacement.hpp"

namespace tidemark {

std::optional<ViewToWindowConverter> ViewToWindowConverter::make(const QWidget* view)
{
    QWidget* window = windowOfView(view);
    if (!window)
        return std::nullopt;
    return ViewToWindowConverter { frameInWindow(view), window };
}

Rect ViewToWindowConverter::convertFrom(const QWidget* source) const
{
    return convertRect(frame, source, window);
}

Rect ViewToWindowConverter::convertTo(const QWidget* target) const
{
    return convertRect(frame, window, target);
}

} // namespace tidemark
