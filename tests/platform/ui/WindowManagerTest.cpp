// What the program does about what a window manager did with its windows, against a window
// manager of the test's own: a second X client that takes the root's redirection as a real
// one does and answers map requests when and how each case says, the way xfwm4, kwin and
// openbox were seen to. The scenarios under tests/e2e run the same roads under the real ones.

#include "platform/ui/Window.hpp"
#include "platform/ui/X11KeyboardFocus.hpp"
#include "platform/ui/X11WindowManagerWatch.hpp"

#include "support/SettleUntil.hpp"
#include "support/X11Case.hpp"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#ifdef TIDEMARK_HAVE_XCB
#include "support/XcbAtoms.hpp"

#include <xcb/xcb.h>
#endif

namespace tidemark {
namespace {

#ifdef TIDEMARK_HAVE_XCB

using test::settleUntil;
using test::settleUntilIdle;

constexpr uint32_t allDesktops = 0xFFFFFFFF;

// A window manager that does only what it is told: it owns the root's redirection, so every
// map request of the program comes to it, and it maps the window when the case says.
class ScriptedWindowManager {
public:
    ScriptedWindowManager()
        : m_c(xcb_connect(qgetenv("DISPLAY").constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        const uint32_t mask
            = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t taken
            = xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_generic_error_t* error = xcb_request_check(m_c, taken);
        m_managing = error == nullptr;
        std::free(error);
        setCardinal(m_root, "_NET_NUMBER_OF_DESKTOPS", 4);
        setCardinal(m_root, "_NET_CURRENT_DESKTOP", 0);
    }
    ~ScriptedWindowManager()
    {
        const uint32_t none = 0;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &none);
        xcb_delete_property(m_c, m_root, atom("_NET_NUMBER_OF_DESKTOPS"));
        xcb_delete_property(m_c, m_root, atom("_NET_CURRENT_DESKTOP"));
        if (m_check != XCB_WINDOW_NONE) {
            xcb_delete_property(m_c, m_root, atom("_NET_SUPPORTING_WM_CHECK"));
            xcb_delete_property(m_c, m_root, atom("_NET_SUPPORTED"));
        }
        xcb_flush(m_c);
        xcb_disconnect(m_c);
    }

    bool isManaging() const { return m_managing; }

    // Says it honours requests for the keyboard (_NET_ACTIVE_WINDOW), as a window manager of
    // the desktop standards does.
    void supportActivation()
    {
        m_check = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_check, m_root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTING_WM_CHECK"),
            XCB_ATOM_WINDOW, 32, 1, &m_check);
        const xcb_atom_t supported = atom("_NET_ACTIVE_WINDOW");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTED"),
            XCB_ATOM_ATOM, 32, 1, &supported);
        xcb_aux_sync();
    }

    // The server's time now, as a window manager learns it: from the event of a property
    // change of its own.
    uint32_t serverTime()
    {
        if (m_clock == XCB_WINDOW_NONE) {
            m_clock = xcb_generate_id(m_c);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_clock, m_root, -1, -1, 1, 1, 0,
                XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        const xcb_atom_t tick = atom("_TEST_TICK");
        xcb_change_property(
            m_c, XCB_PROP_MODE_APPEND, m_clock, tick, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(m_c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && property->window == m_clock && property->atom == tick;
            const uint32_t time = ours ? property->time : 0;
            std::free(event);
            if (ours)
                return time;
        }
        return 0;
    }

    // The window that has the keyboard.
    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* reply
            = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t w = reply ? reply->focus : XCB_WINDOW_NONE;
        std::free(reply);
        return w;
    }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) { return test::internAtom(m_c, name); }

    void setCardinal(xcb_window_t w, const char* name, uint32_t value)
    {
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, w, atom(name), XCB_ATOM_CARDINAL, 32, 1, &value);
        // Done by the server before the program asks: a flush only queues it, and the server
        // may serve the program's next request first.
        xcb_aux_sync();
    }

    std::optional<uint32_t> cardinal(xcb_window_t w, const char* name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, atom(name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    std::vector<std::string> state(xcb_window_t w)
    {
        std::vector<std::string> names;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        if (!reply)
            return names;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t* name
                = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atoms[i]), nullptr);
            names.emplace_back(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
            std::free(name);
        }
        std::free(reply);
        return names;
    }

    bool isMapped(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t* reply
            = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return mapped;
    }

    void map(xcb_window_t w)
    {
        xcb_map_window(m_c, w);
        xcb_flush(m_c);
    }

    // What the program sent the window manager, in order: map requests (the window), client
    // messages (their type and first datum), synthetic unmaps to the root (the window).
    struct Heard {
        enum Kind { mapRequest, clientMessage, withdrawal } kind;
        xcb_window_t window;
        xcb_atom_t type = XCB_ATOM_NONE;
        uint32_t datum = 0;
        // A client message's second datum: the time of an activation request.
        uint32_t secondDatum = 0;
    };

    // Collects what came in since last asked, letting the program's event loop run too.
    void listen()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const bool synthetic = event->response_type & 0x80;
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event);
                m_heard.push_back({ Heard::mapRequest, request->window });
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                m_heard.push_back({ Heard::clientMessage, message->window, message->type,
                    message->data.data32[0], message->data.data32[1] });
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                if (synthetic && unmap->event == m_root)
                    m_heard.push_back({ Heard::withdrawal, unmap->window });
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    // Waits (running the program's loop) until the window manager has heard something of
    // `kind` about `w` (a client message of `type`, when one is named), and takes it; none
    // within the limit.
    std::optional<Heard> next(Heard::Kind kind, xcb_window_t w, xcb_atom_t type = XCB_ATOM_NONE)
    {
        std::optional<Heard> found;
        const bool heard = settleUntil(
            [&] {
                listen();
                for (auto it = m_heard.begin(); it != m_heard.end(); ++it) {
                    if (it->kind == kind && it->window == w
                        && (type == XCB_ATOM_NONE || it->type == type)) {
                        found = *it;
                        m_heard.erase(it);
                        return true;
                    }
                }
                return false;
            },
            "the window manager hearing from the program");
        return heard ? found : std::nullopt;
    }

    // Everything heard about `w` until the program has nothing left to do.
    std::vector<Heard> rest(xcb_window_t w)
    {
        EXPECT_TRUE(settleUntilIdle("the program's events run dry"));
        xcb_aux_sync();
        listen();
        std::vector<Heard> found;
        for (const Heard& h : m_heard) {
            if (h.window == w)
                found.push_back(h);
        }
        m_heard.clear();
        return found;
    }

private:
    // A round trip on the window manager's own connection, so that what the program sent
    // before has reached it.
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_check = XCB_WINDOW_NONE;
    xcb_window_t m_clock = XCB_WINDOW_NONE;
    bool m_managing = false;
    std::deque<Heard> m_heard;
};

using Heard = ScriptedWindowManager::Heard;

xcb_window_t nativeOf(QWidget& window)
{
    return static_cast<xcb_window_t>(window.winId());
}

// The program's own requests reach the X server (and so the window manager) at once.
void flushProgram()
{
    xcb_flush(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
}

// xfwm4 frames a window whose map request came before its withdrawal, and maps it after it
// has ignored the withdrawal; kwin maps it and then minimises it. Either way the window the
// program hid stands on screen over everything, unseen by the program, taking clicks. Once
// the window shows mapped, the program withdraws it again; a window still shown is left as
// it is.
TEST(WindowManagerX11, AWindowHiddenBeforeItsMapIsWithdrawnAgainOnceMapped)
{
    TIDEMARK_ON_X11();
    ScriptedWindowManager wm;
    ASSERT_TRUE(wm.isManaging()) << "another window manager runs";
    x11::watchWindowManager();
    Window overlay(WindowKind::overlay);
    overlay.setFrame(Rect(0, 0, 300, 200));
    Window shown(WindowKind::overlay);
    shown.setFrame(Rect(300, 0, 300, 200));

    // Shown and hidden at once, as a press and its release a moment later.
    overlay.orderFrontRegardless();
    overlay.orderOut();
    flushProgram();
    const xcb_window_t w = nativeOf(overlay);
    ASSERT_TRUE(wm.next(Heard::mapRequest, w)) << "the map request";
    ASSERT_TRUE(wm.next(Heard::withdrawal, w)) << "Qt's withdrawal";
    // The window manager gets to the map only now, and maps it.
    wm.map(w);
    EXPECT_TRUE(settleUntil([&] { return !wm.isMapped(w); }, "the window withdrawn again"));
    EXPECT_FALSE(overlay.isVisible());

    // A window that is still shown when the window manager maps it stays.
    shown.orderFrontRegardless();
    flushProgram();
    const xcb_window_t s = nativeOf(shown);
    ASSERT_TRUE(wm.next(Heard::mapRequest, s));
    wm.map(s);
    ASSERT_TRUE(settleUntil([&] { return wm.isMapped(s); }, "the shown window mapped"));
    ASSERT_TRUE(settleUntilIdle("the mapping heard"));
    EXPECT_TRUE(wm.isMapped(s)) << "a shown window was withdrawn";
}

// A window meant for every workspace starts sticky and with no workspace of its own (one left
// from an earlier mapping would put it there, and xfwm4 reads 0xFFFFFFFF as its last one).
// A window manager that puts it on one workspace all the same, as kwin and openbox do, is
// asked once, by a client message, to put it on all; one that then keeps it there is not
// asked again in that mapping, and the next mapping asks again.
TEST(WindowManagerX11, AWindowForEveryWorkspaceIsAskedOntoAllOnceAMapping)
{
    TIDEMARK_ON_X11();
    ScriptedWindowManager wm;
    ASSERT_TRUE(wm.isManaging()) << "another window manager runs";
    Window overlay(WindowKind::overlay);
    overlay.setJoinsAllSpaces(true);
    overlay.setFrame(Rect(0, 0, 300, 200));
    const xcb_atom_t desktop = wm.atom("_NET_WM_DESKTOP");

    for (int mapping = 0; mapping < 2; ++mapping) {
        SCOPED_TRACE(mapping == 0 ? "the first mapping" : "the next mapping");
        overlay.orderFrontRegardless();
        flushProgram();
        const xcb_window_t w = nativeOf(overlay);
        ASSERT_TRUE(wm.next(Heard::mapRequest, w));
        // As the window manager reads it before it maps the window.
        const std::vector<std::string> state = wm.state(w);
        EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_STICKY"), state.end());
        EXPECT_EQ(wm.cardinal(w, "_NET_WM_DESKTOP"), std::nullopt)
            << "a workspace left from before";

        // Put on the current workspace, and refused again after the request.
        wm.setCardinal(w, "_NET_WM_DESKTOP", 2);
        wm.map(w);
        const std::optional<Heard> asked = wm.next(Heard::clientMessage, w, desktop);
        ASSERT_TRUE(asked) << "no request for every workspace";
        EXPECT_EQ(asked->datum, allDesktops);
        wm.setCardinal(w, "_NET_WM_DESKTOP", 2);
        for (const Heard& h : wm.rest(w))
            EXPECT_FALSE(h.kind == Heard::clientMessage && h.type == desktop)
                << "asked again in the same mapping";

        overlay.orderOut();
        flushProgram();
        ASSERT_TRUE(wm.next(Heard::withdrawal, w));
        // The workspace stays on the withdrawn window, as some window managers leave it.
        ASSERT_TRUE(settleUntil([&] { return !wm.isMapped(w); }, "the window unmapped"));
    }

    // A window manager that puts it on every workspace itself is asked nothing.
    overlay.orderFrontRegardless();
    flushProgram();
    const xcb_window_t w = nativeOf(overlay);
    ASSERT_TRUE(wm.next(Heard::mapRequest, w));
    wm.setCardinal(w, "_NET_WM_DESKTOP", allDesktops);
    wm.map(w);
    for (const Heard& h : wm.rest(w))
        EXPECT_FALSE(h.kind == Heard::clientMessage && h.type == desktop)
            << "asked for what the window manager did already";
}

// A titled window shown again while the window manager keeps it on a workspace the user has
// left is brought to the current one before it takes the keyboard; one where the user is
// asks for nothing.
TEST(WindowManagerX11, ATitledWindowShownAgainComesToTheCurrentWorkspace)
{
    TIDEMARK_ON_X11();
    ScriptedWindowManager wm;
    ASSERT_TRUE(wm.isManaging()) << "another window manager runs";
    Window settings(WindowKind::normal);
    settings.setFrame(Rect(100, 100, 300, 200));
    settings.show();
    flushProgram();
    const xcb_window_t w = nativeOf(settings);
    ASSERT_TRUE(wm.next(Heard::mapRequest, w));
    wm.setCardinal(w, "_NET_WM_DESKTOP", 0);
    wm.map(w);
    ASSERT_TRUE(settleUntil([&] { return wm.isMapped(w); }, "the settings mapped"));
    const xcb_atom_t desktop = wm.atom("_NET_WM_DESKTOP");

    // The user went to the third workspace.
    wm.setCardinal(wm.root(), "_NET_CURRENT_DESKTOP", 2);
    settings.makeKeyAndOrderFront();
    const std::optional<Heard> moved = wm.next(Heard::clientMessage, w, desktop);
    ASSERT_TRUE(moved) << "no request to come to the current workspace";
    EXPECT_EQ(moved->datum, 2U);

    // Where the user is already, fronting it asks nothing of the workspace.
    wm.setCardinal(w, "_NET_WM_DESKTOP", 2);
    wm.rest(w);
    settings.makeKeyAndOrderFront();
    for (const Heard& h : wm.rest(w))
        EXPECT_FALSE(h.kind == Heard::clientMessage && h.type == desktop);
}

// A panel that opens for a click the program hears of from elsewhere (its notification) asks
// the window manager for the keyboard once it is mapped, with a time no older than the
// person's last act: a window manager that keeps windows from taking the keyboard from the
// one the person types in (mutter, kwin) drops a request with the program's last event's time.
// Where the request is let pass unanswered (mutter, while GNOME Shell's calendar holds the
// input), the program takes the keyboard itself.
TEST(WindowManagerX11, APanelOpenedFromElsewhereAsksForTheKeyboardWithAFreshTime)
{
    TIDEMARK_ON_X11();
    ScriptedWindowManager wm;
    ASSERT_TRUE(wm.isManaging()) << "another window manager runs";
    wm.supportActivation();
    const xcb_atom_t activate = wm.atom("_NET_ACTIVE_WINDOW");
    Window panel(WindowKind::panel);
    panel.setFrame(Rect(100, 100, 300, 200));
    panel.orderFrontRegardless();
    flushProgram();
    const xcb_window_t w = nativeOf(panel);
    ASSERT_TRUE(wm.next(Heard::mapRequest, w));

    // Asked before the window manager mapped it: nothing is asked of it yet.
    ASSERT_TRUE(x11::askWindowManagerForKeyboard(&panel));
    for (const Heard& h : wm.rest(w))
        EXPECT_FALSE(h.kind == Heard::clientMessage && h.type == activate)
            << "asked for the keyboard of a window not mapped";

    // The person's last key in another program comes after all the program has heard.
    const uint32_t before = wm.serverTime();
    uint32_t lastKey = before;
    while (lastKey == before)
        lastKey = wm.serverTime();
    wm.map(w);
    const std::optional<Heard> asked = wm.next(Heard::clientMessage, w, activate);
    ASSERT_TRUE(asked) << "no request for the keyboard once mapped";
    EXPECT_EQ(asked->datum, 1U) << "not an application's request";
    EXPECT_GE(asked->secondDatum, lastKey) << "a time older than the person's last key";

    // The window manager lets it pass.
    EXPECT_TRUE(settleUntil([&] { return wm.focus() == w; }, "the panel taking the keyboard"));
}

// Without a window manager nobody answers such a request: the program gives the panel the
// keyboard itself.
TEST(WindowManagerX11, APanelOpenedFromElsewhereTakesTheKeyboardWithoutAWindowManager)
{
    TIDEMARK_ON_X11();
    Window panel(WindowKind::panel);
    panel.setFrame(Rect(100, 100, 300, 200));
    panel.orderFrontRegardless();
    ASSERT_TRUE(x11::askWindowManagerForKeyboard(&panel));
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto focus = [c] {
        xcb_get_input_focus_reply_t* reply
            = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = reply ? reply->focus : XCB_WINDOW_NONE;
        std::free(reply);
        return w;
    };
    EXPECT_TRUE(
        settleUntil([&] { return focus() == nativeOf(panel); }, "the panel taking the keyboard"));
}

#endif

} // namespace
} // namespace tidemark
