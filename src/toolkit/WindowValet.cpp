/*
 * Positions and attaches a window relative to an anchor. anchorFrame finds the anchor's frame on
 * screen. positionWindow lays out the placed window, computes its target with placedFrame against
 * that anchor and the screen under the pointer, then sets its frame. setAttachWindows links the
 * two windows as parent and child window. Both views are held through QPointer, so a destroyed
 * view reads as null and its window as none.
 */
#include "toolkit/WindowValet.hpp"

#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/Window.hpp"
#include "toolkit/WindowPlacement.hpp"

#include <QLayout>

namespace tidemark {

WindowValet::WindowValet(QWidget* sourceView, QWidget* viewToPosition)
    : m_sourceView(sourceView)
    , m_viewToPosition(viewToPosition)
{
}

QWidget* WindowValet::window() const
{
    return windowOfView(m_viewToPosition);
}

QWidget* WindowValet::sourceWindow() const
{
    return windowOfView(m_sourceView);
}

std::optional<Rect> WindowValet::anchorFrame() const
{
    QWidget* anchor = sourceWindow();
    if (!anchor)
        return std::nullopt;
    // A status bar button gives its own frame on screen, which takes precedence over the frame of
    // the window it sits in.
    if (auto* button = qobject_cast<StatusBarButton*>(m_sourceView.data()))
        return button->frameInScreen();
    // A Window gives its frame through its own accessor; any other widget falls back to Qt's
    // frameGeometry.
    if (auto* window = qobject_cast<Window*>(anchor))
        return window->frame();
    return fromQt(anchor->frameGeometry());
}

void WindowValet::positionWindow(std::optional<Rect> frame, RectEdge edge)
{
    const std::optional<Rect> anchor = anchorFrame();
    QWidget* placed = window();
    // Without an anchor or a window to place, nothing moves.
    if (!anchor || !placed)
        return;
    // A window that is not shown lays its views out only when asked; the size must be now.
    if (QLayout* layout = placed->layout())
        layout->activate();
    // Without a frame, the size is the view's current bounds, read after the layout above has been
    // activated.
    const Rect size = frame.value_or(
        Rect { 0, 0, double(m_viewToPosition->width()), double(m_viewToPosition->height()) });
    std::optional<Rect> screen;
    // When no screen lies under the pointer, the result is not kept inside any screen.
    if (const std::optional<Screen> underMouse = Screen::underMouse())
        screen = underMouse->frame();
    const Rect target = placedFrame(size, *anchor, edge, spacing, screen);
    // A Window is moved through its own setFrame; any other widget gets the target's rounded
    // geometry.
    if (auto* window = qobject_cast<Window*>(placed))
        window->setFrame(target, true);
    else
        placed->setGeometry(toQRect(target));
}

void WindowValet::setAttachWindows(bool attach)
{
    // Stored before the checks, so attachWindows reports the last request even when a window was
    // missing and nothing was attached.
    m_attachWindows = attach;
    auto* anchor = qobject_cast<Window*>(sourceWindow());
    auto* placed = qobject_cast<Window*>(window());
    // Both ends must be Windows; with a plain widget on either side, the stored flag is the only
    // change.
    if (!anchor || !placed)
        return;
    if (attach)
        anchor->addChildWindow(placed);
    else
        anchor->removeChildWindow(placed);
}

} // namespace tidemark
