#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QRect>

#include <functional>
#include <optional>

namespace tidemark::x11 {

// What a call of `watchPanels` heard.
struct PanelNews {
    // The window manager wrote the work area.
    bool workAreaWritten = false;
    // Where another program's windows' bands at the top end changed: one of them set, changed
    // or dropped the band it reserves there, or one that reserves one came or went. A change
    // at another edge, or one that leaves where they end as it was, is none.
    bool topBandsChanged = false;
    // Where the bands other programs' windows reserve at the top end (the lowest, 0 where none
    // does), in the server's pixels from the screen's top: where the desktop's panels end, if
    // they are such windows. None on Xwayland, beside a Wayland compositor whose panels are
    // no X windows, or where no window manager lists its windows.
    std::optional<int> bandsTop;
};
// Calls `changed` once as it starts (nothing written or changed yet, the bands as first seen),
// then each time the desktop's panels may have moved, grown, shrunk, come or gone, for as long
// as the token lives:
//  - the window manager wrote the work area (_NET_WORKAREA) on the root, whether or not it
//    changed: one whose panels are not X windows (KWin on Wayland) writes it again, unchanged,
//    when one of them changes under a band that reaches lower;
//  - where another program's windows' bands at the top end changed (_NET_WM_STRUT,
//    _NET_WM_STRUT_PARTIAL): a window manager that writes the work area only when it changes
//    (xfwm4) writes nothing when a panel shrinks under a band that reaches lower.
// Only the docks and the windows that reserve a band as they enter the window manager's client
// list are listened to: a window that reserves a band only later, and is no dock, is heard of
// only through the work area the window manager writes for it.
// Calls come as the X server's events are read, several for one change at times. An empty
// token where it cannot watch (no X).
rx::Cancellable watchPanels(std::function<void(const PanelNews&)> changed);
// The work area the window manager wrote on the root (_NET_WORKAREA, the first workspace's),
// in the server's (device) pixels, asked now: Qt's own copy follows the server's event a turn
// of the event loop later. None without X or where no window manager wrote one.
std::optional<QRect> reportedWorkArea();

} // namespace tidemark::x11
