#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QPoint>

#include <functional>

namespace tidemark::x11 {

// Every press of a pointer button (left, middle or right) anywhere on the display, with where
// the pointer was (device-independent pixels of the screen), for as long as the token lives:
// also presses that give no window the keyboard (a desktop's wallpaper, a panel's empty
// space), which the program's windows would never hear of. X's input extension reports them
// whichever window they reach; through Xwayland only those over windows of X clients reach
// the X server at all. An empty token where it cannot watch (no X, no input extension 2.1).
rx::Cancellable watchPointerPresses(std::function<void(QPoint)> onPress);

} // namespace tidemark::x11
