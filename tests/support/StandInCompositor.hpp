#pragma once

// For test programs that talk to the X server beside Qt (tidemark_use_xcb).

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tidemark::test {

// Another client of the display standing in for a compositing manager such as KWin: it owns
// the selection _NET_WM_CM_S0 while it composites, as one does once it has started, and while
// its blur effect is loaded it announces the blur behind windows as KWin does, with a property
// on the root window named _KDE_NET_WM_BLUR_BEHIND_REGION (one byte, typed by that atom). Each
// change is on the server when the call returns; everything is let go at the end.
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
        setCompositing(compositing);
        setBlurs(blurs);
    }
    ~StandInCompositor()
    {
        setBlurs(false);
        setCompositing(false);
        xcb_disconnect(m_c);
    }
    StandInCompositor(const StandInCompositor&) = delete;
    StandInCompositor& operator=(const StandInCompositor&) = delete;

    // Takes the selection, or lets it go (compositing suspended, or the manager gone).
    void setCompositing(bool compositing)
    {
        xcb_set_selection_owner(m_c, compositing ? m_window : xcb_window_t(XCB_WINDOW_NONE),
            m_selection, XCB_CURRENT_TIME);
        sync();
    }

    // The blur effect loaded, or unloaded (switched off, or compositing suspended).
    void setBlurs(bool blurs)
    {
        if (blurs) {
            const unsigned char dummy = 0;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, m_blur, m_blur, 8, 1, &dummy);
        } else {
            xcb_delete_property(m_c, m_root, m_blur);
        }
        sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // Done once the server has answered a request sent after it.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_blur = XCB_ATOM_NONE;
};

} // namespace tidemark::test
