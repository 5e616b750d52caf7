#pragma once

#include <cstdint>

struct xcb_connection_t;

// The program's way to the X server, and the atoms it names things by. Every X11 request of
// the program (window hints, the watches on the server's events, the blur behind windows,
// frames sent straight to windows) goes through Qt's own connection.

namespace tidemark::x11 {

// Qt's connection to the X server; null off X11.
xcb_connection_t* connection();
bool isAvailable();
// The atom of `name`, asked of the server once and kept for as long as the connection lasts
// (the server never renames one). With `onlyIfExists`, none (0) where the server has no atom
// of that name yet, rather than making one.
std::uint32_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

} // namespace tidemark::x11

#ifdef TIDEMARK_HAVE_XCB
// What the library's X11 files share, with xcb.
#include <xcb/xcb.h>

#include <initializer_list>
#include <optional>

class QByteArray;
class QWidget;

namespace tidemark::x11 {

// No window, typed as one (XCB_WINDOW_NONE is an enumerator).
constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;
// _NET_WM_DESKTOP's value for a window on every workspace.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// The native window of a top-level widget that has one; none otherwise.
xcb_window_t nativeWindow(QWidget* window);
// Qt's connection and the native window of `window`, where both are there.
struct Target {
    xcb_connection_t* c;
    xcb_window_t w;
};
std::optional<Target> targetOf(QWidget* window);
// The root window of the first screen (multi-head is one screen under RandR).
xcb_window_t rootWindow(xcb_connection_t* c);
// The program's top-level widget on native window `w`, if any.
QWidget* topLevelOf(xcb_window_t w);
// A client message about `w` to the window manager (through the root window), sent now.
void sendToRoot(
    xcb_connection_t* c, xcb_window_t w, xcb_atom_t type, std::initializer_list<uint32_t> data);
// The first CARDINAL of a property asked for with `cookie`; none where it is unset.
std::optional<uint32_t> cardinalOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie);
// The X event a native event filter is handed, if it is one.
const xcb_generic_event_t* xcbEvent(const QByteArray& type, void* message);
// An event's code, without the bit that marks one another client sent.
inline uint8_t eventCode(const xcb_generic_event_t* event)
{
    return event->response_type & 0x7f;
}
// Asks for the workspace the window manager put `w` on (_NET_WM_DESKTOP).
xcb_get_property_cookie_t askDesktop(xcb_connection_t* c, xcb_window_t w);

} // namespace tidemark::x11
#endif
