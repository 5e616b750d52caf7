#pragma once

#include <optional>

class QWidget;

// Window-manager hints that Qt's window flags cannot express. Each call does nothing unless
// the application runs on the xcb platform and the widget is a top-level window with a native
// window; the type and desktop hints must be set before the window is mapped (from its show
// event), the taskbar hint works before and after.

namespace tidemark::x11 {

// _NET_WM_WINDOW_TYPE_DOCK: a desktop strip, kept above normal windows on every desktop.
void setDockWindowType(QWidget* window);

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
// manager's answer is read back once it has mapped it (watchWindowManager): xfwm4 and mutter
// take the sticky state, kwin and openbox put the window on the current workspace, and those
// are then asked by a client message to put it on all of them.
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

// WM_NORMAL_HINTS' aspect ratio (PAspect): the window manager keeps width : height at
// `width` : `height` while the user resizes. Qt writes the size hints afresh whenever it
// moves, resizes or constrains the window itself, dropping this one, so a window that wants
// it sets it again after each of those (from its show, move and resize events); the other
// hints are kept as Qt wrote them.
void setAspectRatio(QWidget* window, int width, int height);

} // namespace tidemark::x11
