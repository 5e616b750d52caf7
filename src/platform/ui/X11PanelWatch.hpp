#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QRect>

#include <functional>
#include <optional>

namespace tidemark::x11 {

// What a call of `watchPanels` heard.
enum class PanelNews {
    // The window manager wrote the work area.
    workArea,
    // Another program's window changed the band it reserves, or one that reserves a band came
    // or went.
    bands,
};
// Calls `changed` each time the desktop's panels may have moved, grown, shrunk, come or gone,
// for as long as the token lives:
//  - the window manager wrote the work area (_NET_WORKAREA) on the root, whether or not it
//    changed: one whose panels are not X windows (KWin on Wayland) writes it again, unchanged,
//    when one of them changes under a band that reaches lower;
//  - a window of another program set or dropped the band it reserves (_NET_WM_STRUT,
//    _NET_WM_STRUT_PARTIAL), or one that reserves a band came or went: a window manager that
//    writes the work area only when it changes (xfwm4) writes nothing when a panel shrinks
//    under a band that reaches lower.
// Only the docks and the windows that reserve a band as they enter the window manager's client
// list are listened to: a window that reserves a band only later, and is no dock, is heard of
// only through the work area the window manager writes for it.
// Calls come as the X server's events are read, several for one change at times. An empty
// token where it cannot watch (no X).
rx::Cancellable watchPanels(std::function<void(PanelNews)> changed);
// The work area the window manager wrote on the root (_NET_WORKAREA, the first workspace's),
// in the server's (device) pixels, asked now: Qt's own copy follows the server's event a turn
// of the event loop later. None without X or where no window manager wrote one.
std::optional<QRect> reportedWorkArea();

} // namespace tidemark::x11
