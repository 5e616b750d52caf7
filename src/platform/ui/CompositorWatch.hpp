#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <functional>
#include <optional>

class QWidget;

namespace tidemark::x11 {

// Calls `changedHands` each time the compositing manager's selection (_NET_WM_CM_S0) changes
// hands, for as long as the token lives, with whether someone holds it now: a compositing
// manager took it (one started, a desktop resumed its compositing, or one replaced another)
// or let it go (it stopped, or its owner ended). Calls come as the X server's events are
// read. An empty token where it cannot watch (no X, no xfixes extension).
rx::Cancellable watchCompositorHandover(std::function<void(bool taken)> changedHands);

// Whether a compositing manager has redirected the window into a pixmap of its own: what it
// shows of the window is then what that pixmap holds. The X server tells the window nothing
// as it is redirected, and fills the new pixmap with what the screen showed there (which may
// be the compositing manager's own black overlay): the window must draw itself again. A
// round trip. None where it cannot tell (no X, no Composite extension, no native window).
std::optional<bool> isRedirected(QWidget* window);

} // namespace tidemark::x11
