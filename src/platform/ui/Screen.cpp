/*
 * Screen wraps a QScreen pointer: a null one yields an empty Rect and a ratio of 1. The static
 * lookups take Qt's screen list, collect each frame, and pick a screen with
 * indexOfFrameContaining, so where frames overlap the first screen listed wins.
 */
#include "platform/ui/Screen.hpp"

#include "platform/ui/QtGeometry.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tidemark {

std::optional<std::size_t> indexOfFrameContaining(const std::vector<Rect>& frames, Point point)
{
    // A linear scan in list order; an empty list gives none.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(point))
            return i;
    }
    return std::nullopt;
}

Screen::Screen(QScreen* screen)
    : m_screen(screen)
{
}

Rect Screen::frame() const
{
    return m_screen ? fromQt(m_screen->geometry()) : Rect {};
}

Rect Screen::visibleFrame() const
{
    return m_screen ? fromQt(m_screen->availableGeometry()) : Rect {};
}

double Screen::devicePixelRatio() const
{
    return m_screen ? m_screen->devicePixelRatio() : 1.0;
}

std::vector<Screen> Screen::screens()
{
    std::vector<Screen> result;
    // Qt lists the primary screen first.
    for (QScreen* screen : QGuiApplication::screens())
        result.emplace_back(screen);
    return result;
}

std::optional<Screen> Screen::primary()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return Screen(screen);
    return std::nullopt;
}

// Unlike at(), a lone screen is returned without reading the pointer's position.
std::optional<Screen> Screen::underMouse()
{
    const std::vector<Screen> all = screens();
    // The pointer never leaves a lone screen: no need to ask the display server where it is,
    // a round trip as a window opens.
    if (all.size() == 1)
        return all.front();
    std::vector<Rect> frames;
    frames.reserve(all.size());
    for (const Screen& screen : all)
        frames.push_back(screen.frame());
    // A pointer in a gap between frames of differently sized screens is in none of them, which
    // gives none.
    if (const auto index = indexOfFrameContaining(frames, mouseLocation()))
        return all[*index];
    return std::nullopt;
}

std::optional<Screen> Screen::at(Point point)
{
    const std::vector<Screen> all = screens();
    std::vector<Rect> frames;
    frames.reserve(all.size());
    for (const Screen& screen : all)
        frames.push_back(screen.frame());
    if (const auto index = indexOfFrameContaining(frames, point))
        return all[*index];
    return std::nullopt;
}

Point Screen::mouseLocation()
{
    return fromQt(QCursor::pos());
}

} // namespace tidemark
