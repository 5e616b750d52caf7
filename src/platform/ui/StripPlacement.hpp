#pragma once

#include "platform/foundation/Geometry.hpp"

#include <optional>

namespace tidemark {

// Where the status strip stands: at the top right of the screen's work area, under the
// desktop's own panels, reserving its own band below them so that maximised windows keep
// their title-bar buttons clear of it.
//
// The work area a window manager reports counts every reservation, the strip's own among
// them, so it can't tell alone where the panels end: that is followed apart
// (`PanelsFollower`) and given here as `panelsTop`. Without it (nothing reported yet) the
// work area's top is taken as the panels'.
//
// A window manager that keeps no band for the strip (one that ignores the bands of
// Xwayland's windows) lets maximised windows reach the top of the screen, with their title-bar
// buttons in its top-right corner: there the strip stands left of those buttons
// (`bandIgnored`), `titleButtonsReach` from the screen's right edge.
struct StripPlacement {
    Rect frame;
    // The top of the work area as the panels alone leave it.
    double panelsTop = 0;
    bool operator==(const StripPlacement&) const = default;
};
// Room for the title-bar buttons of a maximised window at the right of its title bar: four
// buttons of the larger common title bars (KDE's Breeze draws its three in 90 px).
inline constexpr double titleButtonsReach = 120;
StripPlacement placeStrip(const Rect& screen, const Rect& workArea, Size size,
    std::optional<double> panelsTop, bool bandIgnored = false);

} // namespace tidemark
