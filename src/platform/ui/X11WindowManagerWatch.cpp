#include "platform/ui/X11WindowManagerWatch.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Xcb.hpp"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tidemark::x11 {

bool windowManagerRuns()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto named = [c, check](xcb_window_t w) -> xcb_window_t {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t found = XCB_WINDOW_NONE;
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
            && xcb_get_property_value_length(reply) >= 4)
            found = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return found;
    };
    // A window manager that ended leaves the property behind, naming a window that is gone.
    const xcb_window_t supporting = named(rootWindow(c));
    return supporting != XCB_WINDOW_NONE && named(supporting) == supporting;
}

namespace {

// ICCCM's withdrawal: unmapped, and a synthetic UnmapNotify to the root for a window manager
// that never saw it mapped. Qt's hide sends the same.
void withdraw(xcb_connection_t* c, xcb_window_t w)
{
    xcb_unmap_window(c, w);
    xcb_unmap_notify_event_t event {};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = rootWindow(c);
    event.window = w;
    event.from_configure = 0;
    xcb_send_event(c, 0, rootWindow(c),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

class WindowManagerWatch final : public QAbstractNativeEventFilter {
public:
    explicit WindowManagerWatch(xcb_connection_t* c)
        : m_connection(c)
        , m_desktop(atom(c, "_NET_WM_DESKTOP"))
    {
    }

    // The next mapping of `w` is to end on every workspace (or not).
    void expect(xcb_window_t w, bool onAllDesktops)
    {
        if (onAllDesktops)
            m_sticky[w] = Mapping {};
        else
            m_sticky.erase(w);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event)
            return false;
        switch (eventCode(event)) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == map->window)
                mapped(map->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            if (unmap->event == unmap->window)
                if (auto found = m_sticky.find(unmap->window); found != m_sticky.end())
                    found->second = Mapping {};
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->atom == m_desktop && property->state == XCB_PROPERTY_NEW_VALUE)
                desktopSet(property->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (destroyed->event == destroyed->window)
                m_sticky.erase(destroyed->window);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Mapping {
        // Asked onto every workspace already in this mapping: a window manager that puts it
        // back on one has refused, and is not asked again until the next mapping.
        bool asked = false;
        // A question of where the window manager put it, not answered yet.
        bool reading = false;
    };

    void mapped(xcb_window_t w)
    {
        QWidget* widget = topLevelOf(w);
        if (!widget || widget->isVisible())
            return;
        // Hidden since it was shown, and the window manager mapped it after all: nobody sees
        // it as shown, yet it covers what lies beneath and may take clicks and the keyboard.
        withdraw(m_connection, w);
    }

    void desktopSet(xcb_window_t w)
    {
        auto found = m_sticky.find(w);
        if (found == m_sticky.end() || found->second.asked || found->second.reading)
            return;
        found->second.reading = true;
        // Read on the next turn, when the answer has come: the window manager sets the
        // workspace as it maps a window, in the middle of a showing that waits for nothing.
        const xcb_get_property_cookie_t cookie = askDesktop(m_connection, w);
        xcb_flush(m_connection);
        QTimer::singleShot(0, qApp, [this, w, cookie, c = m_connection] {
            const std::optional<uint32_t> desktop = cardinalOf(c, cookie);
            auto found = m_sticky.find(w);
            if (found == m_sticky.end())
                return;
            found->second.reading = false;
            QWidget* widget = topLevelOf(w);
            if (!desktop || *desktop == allDesktops || !widget || !widget->isVisible())
                return;
            found->second.asked = true;
            // Source indication 1: a normal application.
            sendToRoot(c, w, m_desktop, { allDesktops, 1 });
        });
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_desktop;
    std::unordered_map<xcb_window_t, Mapping> m_sticky;
};

WindowManagerWatch* theWatch()
{
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    return installFilterOnce<WindowManagerWatch>(
        [c] { return std::make_unique<WindowManagerWatch>(c); });
}

} // namespace

void watchWindowManager()
{
    theWatch();
}

void expectOnAllDesktops(std::uint32_t window, bool onAllDesktops)
{
    if (WindowManagerWatch* watch = theWatch())
        watch->expect(window, onAllDesktops);
}

} // namespace tidemark::x11

#endif
