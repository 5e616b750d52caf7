#pragma once

#include "platform/ui/Environment.hpp"

#include <QRect>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Blurring what lies behind a translucent window, where the compositor offers it. On X11 (and
// Xwayland) that is KWin's blur: a window asks with the property _KDE_NET_WM_BLUR_BEHIND_REGION,
// which KWin honours while its blur effect is loaded. Elsewhere nothing blurs, and the
// materials that would be blurred are drawn opaque instead (toolkit/MaterialView).

namespace tidemark::blur {

// Whether the compositor blurs behind a window that asks: KWin's blur effect, while loaded,
// announces itself with a property of the request's own name on the root window, and takes it
// away when it is unloaded (switched off, or compositing suspended). That alone is the offer;
// whether anything composes the window at all is the window's own question (Window). Once
// followed (followSupport), the answer the server last gave; before, asked of it now. False off
// X11.
bool isSupported();

// Follows the offer as it comes and goes (the root window's property changing): `changed` is
// called with the new answer whenever it changes. Once per application; false where it cannot
// follow (no X).
bool followSupport(std::function<void(bool)> changed);

// Asks the compositor to blur what lies behind `deviceRects` of a top-level window (rectangles
// of its native window, in device pixels), or, with none, for nothing: the property goes (an
// empty list of rectangles would ask for the whole window). Works before and after the window
// is mapped. False where it cannot act (no X, no native window).
bool setRegion(QWidget* window, const std::optional<std::vector<QRect>>& deviceRects);
// What the window holds: its rectangles, none without the property. Asks the server (a round
// trip): for tests and diagnostics.
std::optional<std::vector<QRect>> region(QWidget* window);

} // namespace tidemark::blur

namespace tidemark {

// Whether the compositor blurs what lies behind the window a view stands in, as the window
// tells its views (Window): a material drawn over the desktop stays translucent where it is
// blurred, and is opaque where it is not, so that nothing behind reads as part of the panel.
// False by default: offscreen, in an image, in a window that is not translucent.
inline const EnvironmentKey<bool> blurredBehindKey { "blurredBehind", [] { return false; } };

} // namespace tidemark
