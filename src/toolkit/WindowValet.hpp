#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tidemark {

// Places the window of one view next to another view's window, keeps it on the screen under
// the pointer, and can attach it as a child window so it follows its anchor.
class WindowValet {
public:
    // The gap between the anchor and the placed window.
    static constexpr double spacing = 6;

    WindowValet(QWidget* sourceView, QWidget* viewToPosition);

    QWidget* sourceView() const { return m_sourceView; }
    QWidget* viewToPosition() const { return m_viewToPosition; }
    // The placed window: the window of the view to position; null when it has none.
    QWidget* window() const;
    // The anchor window: the window of the source view; null when it has none.
    QWidget* sourceWindow() const;

    // The anchor's frame on screen: the anchor window's frame. Status items share one strip
    // here, where each has a window of its own elsewhere, so a status item's button stands
    // for its window.
    std::optional<Rect> anchorFrame() const;

    // Moves the placed window against the anchor's `edge`, `spacing` apart, centred on the
    // anchor along the other axis, sized `frame` (the bounds of the view to position when
    // none), then shifted onto the screen under the pointer. Does nothing when either view
    // lies in no window.
    void positionWindow(std::optional<Rect> frame, RectEdge edge);

    bool attachWindows() const { return m_attachWindows; }
    // Stores the value, then attaches the placed window to the anchor as a child window (or
    // detaches it) when both windows exist.
    void setAttachWindows(bool attach);

private:
    QPointer<QWidget> m_sourceView;
    QPointer<QWidget> m_viewToPosition;
    bool m_attachWindows = false;
};

} // namespace tidemark
