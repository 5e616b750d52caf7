#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
struct xcb_connection_t;

// Window-manager hints that Qt's window flags cannot express. Each call does nothing unless
// the application runs on the xcb platform and the widget is a top-level window with a native
// window; the type and desktop hints must be set before the window is mapped (from its show
// event), the taskbar hint works before and after.

namespace tidemark::x11 {

// Qt's connection to the X server, which every X11 request of the program goes through (the
// hints here, the blur behind windows, frames sent straight to windows); null off X11.
xcb_connection_t* connection();
bool isAvailable();
// The atom of `name`, asked of the server once and kept for as long as the connection lasts
// (the server never renames one). With `onlyIfExists`, none (0) where the server has no atom
// of that name yet, rather than making one.
std::uint32_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

// Whether a compositing manager runs on the default screen (it owns the selection
// _NET_WM_CM_S<n>). Without one, translucent pixels of a window are not blended with what
// lies behind it, so windows that want to look translucent must paint themselves opaque.
// False off X11.
bool isCompositing();
// Whether a window manager runs on the default screen (_NET_SUPPORTING_WM_CHECK names a window
// that names itself). A round trip or two. False off X11.
bool windowManagerRuns();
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

// _NET_WM_WINDOW_TYPE_DOCK: a desktop strip, kept above normal windows on every desktop.
void setDockWindowType(QWidget* window);
// Every press of a pointer button (left, middle or right) anywhere on the display, with where
// the pointer was (device-independent pixels of the screen), for as long as the token lives:
// also presses that give no window the keyboard (a desktop's wallpaper, a panel's empty
// space), which the program's windows would never hear of. X's input extension reports them
// whichever window they reach; through Xwayland only those over windows of X clients reach
// the X server at all. An empty token where it cannot watch (no X, no input extension 2.1).
rx::Cancellable watchPointerPresses(std::function<void(QPoint)> onPress);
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

// _NET_WM_STRUT_PARTIAL (and the older _NET_WM_STRUT): the window reserves a band at the top
// of the screen, from its top to `bottom`, over the columns `left` to `right` (device
// independent pixels of the screen, right and bottom exclusive), which maximised windows
// then leave free. None lets the band go. Works before and after mapping: window managers
// follow the property.
struct TopStrut {
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool operator==(const TopStrut&) const = default;
};
void setTopStrut(QWidget* window, std::optional<TopStrut> strut);

// Before a window is mapped (from its show event): the window manager is not offered to
// wait for the program's answer to a sync request before it shows the window or a new size
// of it. Qt answers such a request only once it has painted the window through its backing
// store, which a window that sends its frames itself, or paints nothing yet, never does:
// kwin then holds the window off the screen until its wait times out, about a second.
void dropSyncRequest(QWidget* window);
// Before a window is mapped (from its show event): the state it starts in, written as the
// window's own property, which Qt merges its own states into as it maps the window. Any
// workspace left on the window from an earlier mapping goes, so that the window manager puts
// it where the user is now. A window meant for every workspace starts sticky, and the window
// manager's answer is read back once it has mapped it: xfwm4 and mutter take the sticky
// state, kwin and openbox put the window on the current workspace, and those are then asked
// by a client message to put it on all of them.
struct InitialState {
    // _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER: no taskbar or pager entry.
    bool skipTaskbar = false;
    // _NET_WM_STATE_STICKY: on every workspace.
    bool allDesktops = false;
};
void setInitialState(QWidget* window, InitialState state);
// A mapped window's taskbar and pager state, asked of the window manager (which owns the
// state of mapped windows) by a client message.
void setSkipTaskbar(QWidget* window, bool skip);
// A mapped window that the window manager keeps on a workspace other than the current one
// is asked onto the current one by a client message; one on every workspace stays. Waits
// for the server's answer of where both are (two round trips): for windows shown seldom.
void moveToCurrentDesktop(QWidget* window);

// Starts reading back, from the X server's events about the program's windows, what the
// window manager did with them, and putting right what went against what the program asked:
//  - a window the program hid before the window manager got to its map (its map request
//    still waiting, its withdrawal lost on the way: xfwm4 ignores a withdrawal that comes
//    while it maps the window, kwin minimises it) is withdrawn again once it shows mapped;
//  - a window meant for every workspace that the window manager put on one is asked onto
//    all of them, once per mapping.
// Once per application; setInitialState starts it too. Does nothing off X11.
void watchWindowManager();

// WM_NORMAL_HINTS' aspect ratio (PAspect): the window manager keeps width : height at
// `width` : `height` while the user resizes. Qt writes the size hints afresh whenever it
// moves, resizes or constrains the window itself, dropping this one, so a window that wants
// it sets it again after each of those (from its show, move and resize events); the other
// hints are kept as Qt wrote them.
void setAspectRatio(QWidget* window, int width, int height);

// A translucent (32-bit) window's background becomes the transparent pixel: the server clears
// what it exposes of the window (as it maps it, where its shape grows) before telling the
// program, which then need not paint those parts itself. Without it an unpainted part shows
// what lay beneath the window when it was mapped. Once per native window; false where the
// window is not a translucent X11 window.
bool setTransparentBackground(QWidget* window);

// The X Shape extension, on a window with a native window (any time, mapped or not; the
// shape stays with the native window until it is destroyed). Rectangles are in the window's
// own coordinates, in device-independent pixels; none (nullopt) gives the window back its
// default shape. Each returns false where it cannot act (no X display, no shape extension, no
// native window). The requests wait in the connection's buffer and go out with the next write
// to the server (a frame's, or Qt's before the event loop sleeps): a window changing both of
// its shapes costs no write of its own.
//
// The input shape: the window takes the pointer only over `rects` (an empty list: nowhere), and
// presses elsewhere reach what lies beneath. Unlike a widget mask, it leaves the drawing alone.
// By default it follows the bounding shape.
bool setInputShape(QWidget* window, const std::optional<std::vector<QRect>>& rects);
// The bounding shape: the window shows only over `rects`. By default, its whole rectangle.
bool setBoundingShape(QWidget* window, const std::optional<std::vector<QRect>>& rects);

} // namespace tidemark::x11
