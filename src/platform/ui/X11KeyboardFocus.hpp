#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <functional>

class QWidget;

// Where the X server gives the keyboard among the program's windows, and requests for it made
// with a time fresh from the server.

namespace tidemark::x11 {

// Each time the X server gives the keyboard to a top-level window of the program, that window,
// for as long as the token lives: what the server did, which Qt's own idea of the active window
// may not yet (or not ever) show. An empty token without X.
rx::Cancellable watchKeyboardFocus(std::function<void(QWidget*)> onFocus);
// Moves the keyboard to `window` while another window of the program has it, as a client may
// among its own windows, with a time fresh from the server: a request with an older time (Qt's
// last event's) is dropped by the server once a window manager has moved the keyboard since.
// False without X.
bool takeKeyboardAmongOwnWindows(QWidget* window);
// Asks the window manager to give `window` the keyboard, once it is mapped (at once when it
// is), with a time fresh from the server: for a window that comes up for a person's act the
// program hears of from elsewhere (a click on its notification), where the time of the
// program's last event would be older than the person's last key in another program, and a
// window manager that keeps windows from taking the keyboard from the one the person types in
// would drop the request. Without a window manager the server is asked itself. False without X.
bool askWindowManagerForKeyboard(QWidget* window);

} // namespace tidemark::x11
