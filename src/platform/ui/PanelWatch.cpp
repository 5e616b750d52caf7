/*
 * Watches the X11 properties that move the desktop's panels and reports them to a callback as
 * PanelNews. PanelWatch filters Qt's xcb events: a change of the root's work area is passed on at
 * once; a change of the root's client list makes it listen to any newly listed window of another
 * program and re-read which of them reserve a band at a screen edge; a strut change on a listened
 * window updates that set. Both of the latter report `bands`. watchPanels installs the watch
 * through InstalledFilter and its Cancellable removes it; reportedWorkArea reads the root's work
 * area once. Without xcb both give nothing.
 */
#include "platform/ui/PanelWatch.hpp"

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Connection.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <set>
#endif

namespace tidemark::x11 {

#ifdef TIDEMARK_HAVE_XCB
namespace {

class PanelWatch final : public QAbstractNativeEventFilter {
public:
    // The root of the connection's first screen; the atoms are looked up once here and compared
    // against each event.
    PanelWatch(xcb_connection_t* c, std::function<void(PanelNews)> changed)
        : m_connection(c)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root)
        , m_workArea(atom(c, "_NET_WORKAREA"))
        , m_clientList(atom(c, "_NET_CLIENT_LIST"))
        , m_strut(atom(c, "_NET_WM_STRUT"))
        , m_strutPartial(atom(c, "_NET_WM_STRUT_PARTIAL"))
        , m_changed(std::move(changed))
    {
        // Qt hears the root's property changes already (it follows the work area too).
        followClients();
    }

    // Always returns false, so Qt still handles every event this one looks at.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the top bit, which X sets on events another client sent, so those count
        // as property changes too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root) {
            if (notify->atom == m_workArea)
                m_changed(PanelNews::workArea);
            else if (notify->atom == m_clientList && followClients())
                m_changed(PanelNews::bands);
        } else if ((notify->atom == m_strut || notify->atom == m_strutPartial)
            && m_clients.count(notify->window)) {
            // Every strut change of a listened window reports `bands`, even where it reserved
            // before and still does: its band may have changed size.
            const bool reserves = reservesBand(notify->window);
            if (reserves)
                m_reserving.insert(notify->window);
            else
                m_reserving.erase(notify->window);
            m_changed(PanelNews::bands);
        }
        return false;
    }

private:
    // Listens to the properties of every window the window manager lists that is not the
    // program's own (Qt chose what the program's windows tell it), reads which reserve a band,
    // and whether that set changed.
    bool followClients()
    {
        // Reads at most 4096 window ids (the length is counted in 32-bit units); an absent or
        // failed reply leaves the list empty.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096),
            nullptr);
        std::set<xcb_window_t> listed;
        if (reply && reply->format == 32) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            // The value length is in bytes, four per window id.
            listed.insert(windows, windows + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        for (QWindow* own : QGuiApplication::allWindows()) {
            if (own->handle())
                listed.erase(xcb_window_t(own->winId()));
        }
        std::set<xcb_window_t> reserving;
        for (xcb_window_t w : listed) {
            // Only windows not listened to before get the event mask, so each is asked once.
            if (!m_clients.count(w)) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(m_connection, w, XCB_CW_EVENT_MASK, &mask);
            }
            // Asked after listening: a band set between the two is heard as an event.
            if (m_clients.count(w) ? m_reserving.count(w) : reservesBand(w))
                reserving.insert(w);
        }
        // Windows gone from the list leave m_clients, so their later strut events are skipped by
        // the check in nativeEventFilter.
        m_clients = std::move(listed);
        const bool changed = reserving != m_reserving;
        m_reserving = std::move(reserving);
        return changed;
    }

    bool reservesBand(xcb_window_t w)
    {
        // _NET_WM_STRUT_PARTIAL is asked first; either property with any of its first four values
        // non-zero counts, at whichever edge. For example {0, 0, 32, 0} reserves 32 pixels at the
        // top.
        for (const xcb_atom_t property : { m_strutPartial, m_strut }) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, w, property, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            bool reserves = false;
            if (reply && reply->format == 32) {
                const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                const int count = xcb_get_property_value_length(reply) / 4;
                for (int i = 0; i < count; ++i)
                    reserves = reserves || values[i] != 0;
            }
            std::free(reply);
            if (reserves)
                return true;
        }
        return false;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_workArea;
    xcb_atom_t m_clientList;
    xcb_atom_t m_strut;
    xcb_atom_t m_strutPartial;
    std::function<void(PanelNews)> m_changed;
    // The other programs' windows listened to, and those of them that reserve a band.
    std::set<xcb_window_t> m_clients;
    std::set<xcb_window_t> m_reserving;
};

} // namespace

// The root's work area as x, y, width and height (its first four cardinals); none without a
// connection or where fewer than four values come back.
std::optional<QRect> reportedWorkArea()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, root, atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QRect> area;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        area = QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
    }
    std::free(reply);
    return area;
}

// No connection or an empty callback gives an empty Cancellable and installs nothing.
rx::Cancellable watchPanels(std::function<void(PanelNews)> changed)
{
    xcb_connection_t* c = connection();
    if (!c || !changed)
        return {};
    // Shared so the Cancellable's callback can be copied; if the application has already deleted
    // the filter, reset does nothing.
    auto watch
        = std::make_shared<InstalledFilter>(std::make_unique<PanelWatch>(c, std::move(changed)));
    return rx::Cancellable([watch] { watch->reset(); });
}
#else
// Without xcb there is no work area to read and nothing to watch.
std::optional<QRect> reportedWorkArea()
{
    return std::nullopt;
}
rx::Cancellable watchPanels(std::function<void(PanelNews)>)
{
    return {};
}
#endif

} // namespace tidemark::x11
