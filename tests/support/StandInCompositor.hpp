#pragma once

// For test programs that talk to the X server beside Qt (tidemark_use_xcb); the support
// library itself does not.

#include "platform/ui/X11CompositeWire.hpp"
#include "support/XcbAtoms.hpp"

#include <QImage>

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tidemark::test {

// Another client of the display standing in for a compositing manager such as KWin: it owns
// the selection _NET_WM_CM_S0 while it composites, as one does once it has started, and while
// its blur effect is loaded it announces the blur behind windows as KWin does, with a property
// on the root window named _KDE_NET_WM_BLUR_BEHIND_REGION (one byte, typed by that atom). Each
// change is on the server when the call returns; everything is let go at the end.
//
// It also does, step by step, what a compositing manager does to the windows: redirects the
// top-level windows into pixmaps of its own and reads what they hold, and turns the screen
// black as its overlay shows before its first frame. The Composite requests go as they stand
// on the wire (its xcb library need not be installed).
class StandInCompositor {
public:
    explicit StandInCompositor(bool compositing = true, bool blurs = false)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_selection = atom("_NET_WM_CM_S0");
        m_blur = atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
        // Only what differs from a display without one: setting the selection's owner to none
        // again is a change of hands all the same, which the program would hear.
        if (compositing)
            setCompositing(true);
        if (blurs)
            setBlurs(true);
    }
    ~StandInCompositor()
    {
        if (m_redirected)
            unredirect();
        if (m_blurs)
            setBlurs(false);
        if (m_compositing)
            setCompositing(false);
        xcb_disconnect(m_c);
    }
    StandInCompositor(const StandInCompositor&) = delete;
    StandInCompositor& operator=(const StandInCompositor&) = delete;

    // Takes the selection, or lets it go (compositing suspended, or the manager gone).
    void setCompositing(bool compositing)
    {
        m_compositing = compositing;
        xcb_set_selection_owner(m_c, compositing ? m_window : xcb_window_t(XCB_WINDOW_NONE),
            m_selection, XCB_CURRENT_TIME);
        sync();
    }

    // The blur effect loaded, or unloaded (switched off, or compositing suspended).
    void setBlurs(bool blurs)
    {
        m_blurs = blurs;
        if (blurs) {
            const unsigned char dummy = 0;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, m_blur, m_blur, 8, 1, &dummy);
        } else {
            xcb_delete_property(m_c, m_root, m_blur);
        }
        sync();
    }

    // Every top-level window (those made later too) into a pixmap that this client shows.
    // The server fills each window's new pixmap with what the screen showed there.
    void redirect()
    {
        queryVersion();
        sendRedirection(x11::composite::redirectSubwindows);
        m_redirected = true;
    }
    void unredirect()
    {
        sendRedirection(x11::composite::unredirectSubwindows);
        m_redirected = false;
    }
    // The screen black over every window, as a compositing manager's overlay shows before
    // its first frame: the windows hear nothing of it, and the server fills a window's new
    // pixmap with what the screen shows there.
    void blackenScreen()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        const uint32_t values[] = { screen->black_pixel, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS };
        xcb_create_gc(m_c, gc, m_root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
        const xcb_rectangle_t all { 0, 0, screen->width_in_pixels, screen->height_in_pixels };
        xcb_poly_fill_rectangle(m_c, m_root, gc, 1, &all);
        xcb_free_gc(m_c, gc);
        sync();
    }
    // What this compositing manager would show of a redirected window: its pixmap's pixels,
    // opaque (RGB32). None while the window is not redirected.
    std::optional<QImage> windowPixels(xcb_window_t window)
    {
        x11::composite::NameWindowPixmap request;
        request.window = window;
        request.pixmap = xcb_generate_id(m_c);
        xcb_generic_error_t* error = xcb_request_check(m_c,
            { x11::composite::send(
                m_c, x11::composite::nameWindowPixmap, true, &request, sizeof request) });
        if (error) {
            std::free(error);
            return std::nullopt;
        }
        std::optional<QImage> image;
        xcb_get_geometry_reply_t* geometry
            = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, request.pixmap), nullptr);
        if (geometry) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(m_c,
                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, request.pixmap, 0, 0, geometry->width,
                    geometry->height, ~0u),
                nullptr);
            const int rowBytes = geometry->width * 4;
            if (reply && xcb_get_image_data_length(reply) >= rowBytes * geometry->height) {
                image = QImage(geometry->width, geometry->height, QImage::Format_RGB32);
                const uint8_t* data = xcb_get_image_data(reply);
                for (int y = 0; y < geometry->height; ++y) {
                    auto* line = reinterpret_cast<uint32_t*>(image->scanLine(y));
                    std::memcpy(line, data + std::ptrdiff_t(y) * rowBytes, size_t(rowBytes));
                    for (int x = 0; x < geometry->width; ++x)
                        line[x] |= 0xff000000u;
                }
            }
            std::free(reply);
        }
        std::free(geometry);
        xcb_free_pixmap(m_c, request.pixmap);
        return image;
    }

private:
    xcb_atom_t atom(const char* name) { return internAtom(m_c, name); }

    void queryVersion()
    {
        x11::composite::QueryVersion request;
        std::free(xcb_wait_for_reply(m_c,
            x11::composite::send(
                m_c, x11::composite::queryVersion, false, &request, sizeof request),
            nullptr));
    }
    void sendRedirection(x11::composite::Opcode opcode)
    {
        x11::composite::Redirection request;
        request.window = m_root;
        std::free(xcb_request_check(
            m_c, { x11::composite::send(m_c, opcode, true, &request, sizeof request) }));
    }

    // Done once the server has answered a request sent after it.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_blur = XCB_ATOM_NONE;
    bool m_compositing = false;
    bool m_blurs = false;
    bool m_redirected = false;
};

} // namespace tidemark::test
