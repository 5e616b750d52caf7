#include "platform/ui/StripPlacement.hpp"

#include <algorithm>

namespace tidemark {

StripPlacement placeStrip(const Rect& screen, const Rect& workArea, Size size,
    std::optional<double> panelsTop, bool bandIgnored)
{
    // A work area outside the screen (a window manager that reports none) counts as the screen.
    const Rect area = workArea.isEmpty() || !screen.intersects(workArea) ? screen : workArea;
    double top = panelsTop.value_or(area.minY());
    // Never below the screen's bottom, whatever a panel reserves.
    top = std::clamp(top, screen.minY(), std::max(screen.minY(), screen.maxY() - size.height));
    double right = std::min(area.maxX(), screen.maxX());
    // A maximised window's title bar reaches the screen's right edge whatever panel stands
    // on the right.
    if (bandIgnored)
        right = std::max(screen.minX() + size.width, screen.maxX() - titleButtonsReach);
    return { Rect(right - size.width, top, size.width, size.height), top };
}

} // namespace tidemark
