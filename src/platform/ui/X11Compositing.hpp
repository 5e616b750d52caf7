#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <functional>
#include <optional>

class QWidget;

// Whether a compositing manager runs on the X server, asked or followed: without one,
// translucent pixels of a window are not blended with what lies behind it, so windows that
// want to look translucent must paint themselves opaque. And whether it has redirected a
// window yet: it shows what the window's new pixmap holds, which the window must draw again.

namespace tidemark::x11 {

// Whether a compositing manager runs on the default screen (it owns the selection
// _NET_WM_CM_S<n>). A round trip. False off X11.
bool isCompositing();
// isCompositing without a round trip: the server's answer to the question sent on the last
// call, which each call sends again (the first call asks and waits). It may be as old as the
// last call; a window shown with it asks again a little later. Once the compositing manager
// is followed (followCompositing), the answer is always current.
bool wasCompositing();
// Follows the compositing manager as it comes and goes (the owner of _NET_WM_CM_S<n>, through
// the xfixes extension): `changed` is called with whether one runs whenever that changes (a
// desktop suspending its compositing, a compositing manager started after the program). Once
// per application; false where it cannot follow (no X, no xfixes).
bool followCompositing(std::function<void(bool)> changed);
// Calls `changedHands` each time the compositing manager's selection changes hands, for as
// long as the token lives, with whether someone holds it now: a compositing manager took it
// (one started, a desktop resumed its compositing, or one replaced another) or let it go (it
// stopped, or its owner ended). Calls come as the X server's events are read; the selection is
// watched once per application, for followCompositing too. An empty token where it cannot
// watch (no X, no xfixes).
rx::Cancellable watchCompositorHandover(std::function<void(bool taken)> changedHands);

// Whether a compositing manager has redirected the window into a pixmap of its own: what it
// shows of the window is then what that pixmap holds. What it redirects is the top-level
// window, the window manager's frame where there is one, which is asked. The X server tells
// the window nothing as it is redirected, and fills the new pixmap with what the screen showed
// there (which may be the compositing manager's own black overlay): the window must draw
// itself again. A round trip for each level of frames, and one more. None where it cannot
// tell (no X, no Composite extension, no native window).
std::optional<bool> isRedirected(QWidget* window);

} // namespace tidemark::x11
