#include "platform/ui/X11KeyboardFocus.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/EventWatchers.hpp"
#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Xcb.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tidemark::x11 {

namespace {

// How long a window manager may take to answer a request for the keyboard before the program
// moves it itself.
constexpr int windowManagerPatience = 250;

// Where the X server gives the keyboard among the program's windows, and requests for it made
// with a time fresh from the server: moves among the program's own windows, and requests to the
// window manager for a window that comes up for a person's act elsewhere.
class FocusWatch final : public QAbstractNativeEventFilter {
public:
    explicit FocusWatch(xcb_connection_t* c)
        : m_connection(c)
        , m_stamp(atom(c, "_TIDEMARK_TIMESTAMP"))
        , m_activeWindow(atom(c, "_NET_ACTIVE_WINDOW"))
    {
    }

    std::uint64_t add(std::function<void(QWidget*)> onFocus)
    {
        return m_watchers.add(std::move(onFocus));
    }

    void remove(std::uint64_t key) { m_watchers.remove(key); }

    void askForKeyboard(xcb_window_t w)
    {
        m_asking.insert(w);
        stamp(w);
    }

    // The window manager is asked once `w` is mapped (at once when it is): a request for a
    // window it has not mapped yet is no request at all.
    void askWindowManager(xcb_window_t w)
    {
        const xcb_get_window_attributes_cookie_t cookie
            = xcb_get_window_attributes(m_connection, w);
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(m_connection, cookie, nullptr);
        const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        m_activating[w] = mapped;
        if (mapped)
            stamp(w);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event)
            return false;
        switch (eventCode(event)) {
        case XCB_FOCUS_IN:
            focusIn(reinterpret_cast<const xcb_focus_in_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(reinterpret_cast<const xcb_property_notify_event_t*>(event));
            break;
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (auto found = m_activating.find(map->window);
                map->event == map->window && found != m_activating.end() && !found->second) {
                found->second = true;
                stamp(map->window);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            m_activating.erase(destroyed->window);
            m_asking.erase(destroyed->window);
            m_takingOver.erase(destroyed->window);
            m_unanswered.erase(destroyed->window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // An empty append changes nothing but brings a PropertyNotify with the server's time.
    void stamp(xcb_window_t w)
    {
        xcb_change_property(
            m_connection, XCB_PROP_MODE_APPEND, w, m_stamp, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(m_connection);
    }

    void focusIn(const xcb_focus_in_event_t* event)
    {
        // Grabs are a menu's or a pointer's, and focus moving within a window is no change of
        // window; the pointer's and the root's details are not a window of the program.
        if (event->mode != XCB_NOTIFY_MODE_NORMAL && event->mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
            return;
        if (event->detail == XCB_NOTIFY_DETAIL_INFERIOR
            || event->detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
            return;
        // The window manager answered; where the keyboard goes from here is the person's doing.
        m_unanswered.erase(event->event);
        if (m_watchers.empty())
            return;
        QWidget* widget = topLevelOf(event->event);
        if (!widget)
            return;
        // A watcher may remove itself or others as it is told, and the window may go.
        QPointer<QWidget> guarded = widget;
        m_watchers.tell(widget, [&guarded] { return !guarded.isNull(); });
    }

    void propertyChanged(const xcb_property_notify_event_t* event)
    {
        if (event->atom != m_stamp)
            return;
        // The program has the keyboard (one of its windows was given it), or the window
        // manager let the request for it pass unanswered: the program moves it itself, with
        // a time no earlier than the window manager's last change.
        if (m_asking.erase(event->window) || m_takingOver.erase(event->window)) {
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, event->window, event->time);
            xcb_flush(m_connection);
            return;
        }
        const auto found = m_activating.find(event->window);
        if (found == m_activating.end() || !found->second)
            return;
        m_activating.erase(found);
        activate(event->window, event->time);
    }

    // A window manager that keeps windows from taking the keyboard while the person types in
    // another (mutter, kwin) compares a request's time with the person's last key or click:
    // this time is later than any of them. The window that had the keyboard is named where
    // it is the program's own.
    void activate(xcb_window_t w, xcb_timestamp_t time)
    {
        if (!windowManagerSupports(m_activeWindow)) {
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, w, time);
            xcb_flush(m_connection);
            return;
        }
        QWindow* active = QGuiApplication::focusWindow();
        const xcb_window_t current = active ? static_cast<xcb_window_t>(active->winId()) : noWindow;
        // Source indication 1: an application's own request.
        sendToRoot(m_connection, w, m_activeWindow, { 1, time, current });
        // mutter drops every such request while GNOME Shell holds the input (its calendar's
        // list of notifications, say, which stays open after a click on one of them), and
        // gives the keyboard back to the window it had once that ends. A request still
        // unanswered after a moment is carried out by the program itself: the window manager
        // follows the server's focus, and hands the keyboard on when its hold ends.
        m_unanswered.insert(w);
        QTimer::singleShot(windowManagerPatience, qApp, [this, w] {
            if (installedFilter<FocusWatch>() != this || !m_unanswered.erase(w) || !isViewable(w))
                return;
            m_takingOver.insert(w);
            stamp(w);
        });
    }

    bool isViewable(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, w), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    bool windowManagerSupports(xcb_atom_t hint)
    {
        const xcb_window_t root = rootWindow(m_connection);
        const xcb_get_property_cookie_t check = xcb_get_property(m_connection, 0, root,
            atom(m_connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        const xcb_get_property_cookie_t supported = xcb_get_property(
            m_connection, 0, root, atom(m_connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
        xcb_get_property_reply_t* checkReply = xcb_get_property_reply(m_connection, check, nullptr);
        const bool managed
            = checkReply && checkReply->type == XCB_ATOM_WINDOW && checkReply->value_len > 0;
        std::free(checkReply);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, supported, nullptr);
        bool found = false;
        if (managed && reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            found = std::find(atoms, atoms + count, hint) != atoms + count;
        }
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_stamp;
    xcb_atom_t m_activeWindow;
    EventWatchers<QWidget*> m_watchers;
    std::set<xcb_window_t> m_asking;
    // Windows whose window manager is to be asked, and whether each is mapped yet.
    std::map<xcb_window_t, bool> m_activating;
    // Windows whose window manager was asked and has not given them the keyboard since.
    std::set<xcb_window_t> m_unanswered;
    // Windows the window manager did not give the keyboard when asked.
    std::set<xcb_window_t> m_takingOver;
};

FocusWatch* theFocusWatch()
{
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    return installFilterOnce<FocusWatch>([c] { return std::make_unique<FocusWatch>(c); });
}

} // namespace

rx::Cancellable watchKeyboardFocus(std::function<void(QWidget*)> onFocus)
{
    FocusWatch* watch = theFocusWatch();
    if (!watch)
        return {};
    return watchToken(watch, watch->add(std::move(onFocus)));
}

namespace {

// Hands `window`'s native window to `request` of the application's focus watch; false without
// X or a native window.
bool requestFor(QWidget* window, void (FocusWatch::*request)(xcb_window_t))
{
    FocusWatch* watch = theFocusWatch();
    const xcb_window_t w = watch ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return false;
    (watch->*request)(w);
    return true;
}

} // namespace

bool takeKeyboardAmongOwnWindows(QWidget* window)
{
    return requestFor(window, &FocusWatch::askForKeyboard);
}

bool askWindowManagerForKeyboard(QWidget* window)
{
    return requestFor(window, &FocusWatch::askWindowManager);
}

} // namespace tidemark::x11

#endif
