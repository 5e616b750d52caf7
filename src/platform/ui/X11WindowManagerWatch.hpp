#pragma once

#include <cstdint>

// Whether a window manager runs, and what it did with the program's windows, read back from
// the X server's events about them and put right where it went against what the program asked.

namespace tidemark::x11 {

// Whether a window manager runs on the default screen (_NET_SUPPORTING_WM_CHECK names a window
// that names itself). A round trip or two. False off X11.
bool windowManagerRuns();

// Starts reading back, from the X server's events about the program's windows, what the
// window manager did with them, and putting right what went against what the program asked:
//  - a window the program hid before the window manager got to its map (its map request
//    still waiting, its withdrawal lost on the way: xfwm4 ignores a withdrawal that comes
//    while it maps the window, kwin minimises it) is withdrawn again once it shows mapped;
//  - a window meant for every workspace that the window manager put on one is asked onto
//    all of them, once per mapping.
// Once per application; setInitialState starts it too. Does nothing off X11.
void watchWindowManager();

// The next mapping of native window `window` is to end on every workspace (or not): the watch
// asks the window manager again where it puts the window on one. Starts the watch.
void expectOnAllDesktops(std::uint32_t window, bool onAllDesktops);

} // namespace tidemark::x11
