#pragma once

#include <functional>

// Whether a compositing manager runs on the X server, asked or followed: without one,
// translucent pixels of a window are not blended with what lies behind it, so windows that
// want to look translucent must paint themselves opaque.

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

} // namespace tidemark::x11
