#include "platform/ui/X11WindowHints.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/X11WindowManagerWatch.hpp"
#include "platform/ui/X11Xcb.hpp"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace tidemark::x11 {

void setDockWindowType(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_flush(c);
}

void setInitialState(QWidget* window, InitialState state)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    expectOnAllDesktops(w, state.allDesktops);
    // A withdrawn window's properties are the program's: the window manager reads what it
    // finds as it maps the window. What _NET_WM_STATE holds is Qt's, from the last mapping,
    // and Qt merges its states into whatever it finds: it is written without reading it
    // first, which would cost a round trip on every show. A workspace is never written:
    // xfwm4 reads 0xFFFFFFFF as its last workspace, and one left from an earlier mapping would
    // show the window where the user no longer is.
    std::vector<xcb_atom_t> atoms;
    if (state.skipTaskbar) {
        atoms.push_back(atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
        atoms.push_back(atom(c, "_NET_WM_STATE_SKIP_PAGER"));
    }
    if (state.allDesktops)
        atoms.push_back(atom(c, "_NET_WM_STATE_STICKY"));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_delete_property(c, w, atom(c, "_NET_WM_DESKTOP"));
    xcb_flush(c);
}

void setSkipTaskbar(QWidget* window, bool skip)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    // _NET_WM_STATE_ADD or _REMOVE, both states, from a normal application.
    sendToRoot(c, w, atom(c, "_NET_WM_STATE"),
        { skip ? 1u : 0u, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            atom(c, "_NET_WM_STATE_SKIP_PAGER"), 1u });
}

void moveToCurrentDesktop(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    const xcb_get_property_cookie_t current = xcb_get_property(
        c, 0, rootWindow(c), atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t own = askDesktop(c, w);
    const std::optional<uint32_t> here = cardinalOf(c, current);
    const std::optional<uint32_t> there = cardinalOf(c, own);
    if (!here || !there || *there == allDesktops || *there == *here)
        return;
    sendToRoot(c, w, atom(c, "_NET_WM_DESKTOP"), { *here, 1 });
}

void setTopStrut(QWidget* window, std::optional<TopStrut> strut)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    const xcb_atom_t partial = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = atom(c, "_NET_WM_STRUT");
    if (!strut || strut->bottom <= 0 || strut->right <= strut->left) {
        xcb_delete_property(c, w, partial);
        xcb_delete_property(c, w, whole);
        xcb_flush(c);
        return;
    }
    // The root window's coordinates, in the server's (device) pixels.
    const qreal ratio = window->devicePixelRatioF();
    const auto device = [ratio](int value) { return uint32_t(std::max(0, qRound(value * ratio))); };
    // left, right, top, bottom, then the start and end of each band (inclusive).
    const uint32_t values[12] = { 0, 0, device(strut->bottom), 0, 0, 0, 0, 0, device(strut->left),
        device(strut->right) - 1, 0, 0 };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, partial, XCB_ATOM_CARDINAL, 32, 12, values);
    // Window managers that read only the older form reserve the top band over the whole width.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, whole, XCB_ATOM_CARDINAL, 32, 4, values);
    xcb_flush(c);
}

void dropSyncRequest(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const auto [c, w] = *target;
    // Qt's list without the sync request; a window manager reads it as it maps the window.
    const xcb_atom_t protocols[]
        = { atom(c, "WM_DELETE_WINDOW"), atom(c, "WM_TAKE_FOCUS"), atom(c, "_NET_WM_PING") };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32,
        std::size(protocols), protocols);
    // kwin looks for the counter alone.
    xcb_delete_property(c, w, atom(c, "_NET_WM_SYNC_REQUEST_COUNTER"));
    xcb_flush(c);
}

void setAspectRatio(QWidget* window, int width, int height)
{
    const std::optional<Target> target = targetOf(window);
    if (!target || width <= 0 || height <= 0)
        return;
    const auto [c, w] = *target;
    // WM_SIZE_HINTS: flags, x, y, width, height, min, max, increments, min and max aspect,
    // base size, gravity; 18 numbers of 32 bits.
    constexpr std::size_t count = 18;
    constexpr uint32_t programAspect = 1u << 7;
    uint32_t hints[count] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, count),
        nullptr);
    if (reply) {
        if (reply->format == 32 && reply->type == XCB_ATOM_WM_SIZE_HINTS) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const std::size_t length
                = std::min<std::size_t>(count, xcb_get_property_value_length(reply) / 4);
            std::copy(values, values + length, hints);
        }
        std::free(reply);
    }
    const uint32_t ratio[4]
        = { uint32_t(width), uint32_t(height), uint32_t(width), uint32_t(height) };
    if ((hints[0] & programAspect) && std::equal(ratio, ratio + 4, hints + 11))
        return;
    hints[0] |= programAspect;
    std::copy(ratio, ratio + 4, hints + 11);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
        XCB_ATOM_WM_SIZE_HINTS, 32, count, hints);
    xcb_flush(c);
}

} // namespace tidemark::x11

#endif
