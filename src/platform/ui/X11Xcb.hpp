#pragma once

// What the library's X11 files share, in xcb's terms: only for code built with xcb.

#include "platform/ui/X11Connection.hpp"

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
