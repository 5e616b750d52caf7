#include "platform/ui/X11PanelWatch.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Xcb.hpp"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tidemark::x11 {

namespace {

// The band a window reserves at each edge of the screen (left, right, top, bottom), as the
// first four values of _NET_WM_STRUT_PARTIAL or, without it, _NET_WM_STRUT.
using Band = std::array<uint32_t, 4>;

// Follows the windows whose changes can move the panels: the docks (a panel may reserve its
// band after it maps) and the windows that reserve a band, of other programs. Every other
// window is looked at once, as it enters the window manager's client list, and never listened
// to: the program would otherwise wake for each title, icon and state change of every window
// on the desktop. A normal window that reserves a band only later is not heard; the window
// manager's rewrite of the work area is, where the band changes it. Of the bands, only where
// they end at the top is news: the strip stands there.
class PanelWatch final : public QAbstractNativeEventFilter {
public:
    PanelWatch(xcb_connection_t* c, std::function<void(const PanelNews&)> changed)
        : m_connection(c)
        , m_root(rootWindow(c))
        , m_workArea(atom(c, "_NET_WORKAREA"))
        , m_clientList(atom(c, "_NET_CLIENT_LIST"))
        , m_strut(atom(c, "_NET_WM_STRUT"))
        , m_strutPartial(atom(c, "_NET_WM_STRUT_PARTIAL"))
        , m_windowType(atom(c, "_NET_WM_WINDOW_TYPE"))
        , m_dock(atom(c, "_NET_WM_WINDOW_TYPE_DOCK"))
        , m_changed(std::move(changed))
        , m_bandsTell(!onXwayland(c))
    {
        // Qt hears the root's property changes already (it follows the work area too).
        followClients();
        tell(false, false);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event || eventCode(event) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root) {
            if (notify->atom == m_workArea)
                tell(true, false);
            else if (notify->atom == m_clientList)
                tell(false, followClients());
            return false;
        }
        const auto followed = m_followed.find(notify->window);
        if (followed == m_followed.end()
            || (notify->atom != m_strut && notify->atom != m_strutPartial))
            return false;
        followed->second = lookAt({ notify->window }, false).front().band;
        if (topChanged())
            tell(false, true);
        return false;
    }

private:
    static bool onXwayland(xcb_connection_t* c)
    {
        static constexpr char name[] = "XWAYLAND";
        xcb_query_extension_reply_t* reply
            = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
    }

    void tell(bool workAreaWritten, bool topBandsChanged)
    {
        PanelNews news;
        news.workAreaWritten = workAreaWritten;
        news.topBandsChanged = topBandsChanged;
        if (m_bandsTell && m_listsClients)
            news.bandsTop = int(m_top);
        m_changed(news);
    }

    // Whether where the followed bands end at the top changed since last asked.
    bool topChanged()
    {
        uint32_t top = 0;
        for (const auto& [w, band] : m_followed)
            top = std::max(top, band[2]);
        return std::exchange(m_top, top) != top;
    }

    struct Looks {
        bool dock = false;
        Band band {};
    };

    // Whether each window is a dock (where asked) and the band it reserves: every question
    // sent before the first answer is waited for, so that any number of windows costs one
    // round trip.
    std::vector<Looks> lookAt(const std::vector<xcb_window_t>& windows, bool askType)
    {
        struct Asked {
            xcb_get_property_cookie_t type {}, partial, strut;
        };
        std::vector<Asked> asked;
        asked.reserve(windows.size());
        for (const xcb_window_t w : windows) {
            Asked a {};
            if (askType)
                a.type = xcb_get_property(m_connection, 0, w, m_windowType, XCB_ATOM_ATOM, 0, 16);
            a.partial
                = xcb_get_property(m_connection, 0, w, m_strutPartial, XCB_ATOM_CARDINAL, 0, 4);
            a.strut = xcb_get_property(m_connection, 0, w, m_strut, XCB_ATOM_CARDINAL, 0, 4);
            asked.push_back(a);
        }
        std::vector<Looks> looks(windows.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            if (askType) {
                forValues(asked[i].type, [&](const uint32_t* values, int count) {
                    looks[i].dock = std::find(values, values + count, m_dock) != values + count;
                });
            }
            // The partial band, where a window sets it, is the one the window manager keeps.
            bool hasPartial = false;
            forValues(asked[i].partial, [&](const uint32_t* values, int count) {
                hasPartial = count >= 4;
                std::copy_n(values, std::min(count, 4), looks[i].band.begin());
            });
            forValues(asked[i].strut, [&](const uint32_t* values, int count) {
                if (!hasPartial)
                    std::copy_n(values, std::min(count, 4), looks[i].band.begin());
            });
        }
        return looks;
    }

    // Calls `read` with a property's 32-bit values, where the window has it (a window that
    // went meanwhile has none).
    template <class Read> void forValues(xcb_get_property_cookie_t cookie, Read&& read)
    {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, &error);
        if (reply && reply->format == 32) {
            read(static_cast<const uint32_t*>(xcb_get_property_value(reply)),
                xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        std::free(error);
    }

    void listen(xcb_window_t w, bool on)
    {
        const uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        // A window may have gone since it was listed: the server's refusal is nobody's news.
        xcb_discard_reply(m_connection,
            xcb_change_window_attributes_checked(m_connection, w, XCB_CW_EVENT_MASK, &mask)
                .sequence);
    }

    // Looks at the windows the window manager lists anew (not the program's own: Qt chose what
    // they tell it), follows the docks and those that reserve a band among them, and drops
    // the ones no longer listed. Whether where their bands end at the top changed.
    bool followClients()
    {
        std::set<xcb_window_t> listed;
        m_listsClients = false;
        forValues(xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096),
            [&](const uint32_t* windows, int count) {
                m_listsClients = true;
                listed.insert(windows, windows + count);
            });
        for (QWindow* own : QGuiApplication::allWindows()) {
            if (own->handle())
                listed.erase(xcb_window_t(own->winId()));
        }
        for (auto it = m_followed.begin(); it != m_followed.end();) {
            if (listed.count(it->first)) {
                ++it;
                continue;
            }
            listen(it->first, false);
            it = m_followed.erase(it);
        }
        std::vector<xcb_window_t> added;
        std::set_difference(listed.begin(), listed.end(), m_listed.begin(), m_listed.end(),
            std::back_inserter(added));
        m_listed = std::move(listed);
        // Listened to before they are asked, so that a band set between the two is heard;
        // those that turn out to be neither docks nor reserving are let go again.
        for (const xcb_window_t w : added)
            listen(w, true);
        const std::vector<Looks> looks = lookAt(added, true);
        for (size_t i = 0; i < added.size(); ++i) {
            if (looks[i].dock || looks[i].band != Band {})
                m_followed[added[i]] = looks[i].band;
            else
                listen(added[i], false);
        }
        xcb_flush(m_connection);
        return topChanged();
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_workArea;
    xcb_atom_t m_clientList;
    xcb_atom_t m_strut;
    xcb_atom_t m_strutPartial;
    xcb_atom_t m_windowType;
    xcb_atom_t m_dock;
    std::function<void(const PanelNews&)> m_changed;
    // Whether the panels may all be X windows (not so beside a Wayland compositor), and
    // whether a window manager lists its windows.
    bool m_bandsTell;
    bool m_listsClients = false;
    // Where the followed bands end at the top.
    uint32_t m_top = 0;
    // The other programs' windows the window manager lists, and those of them followed with
    // the band each reserves.
    std::set<xcb_window_t> m_listed;
    std::map<xcb_window_t, Band> m_followed;
};

} // namespace

std::optional<QRect> reportedWorkArea()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, rootWindow(c), atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QRect> area;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        area = QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
    }
    std::free(reply);
    return area;
}

rx::Cancellable watchPanels(std::function<void(const PanelNews&)> changed)
{
    xcb_connection_t* c = connection();
    if (!c || !changed)
        return {};
    auto watch
        = std::make_shared<InstalledFilter>(std::make_unique<PanelWatch>(c, std::move(changed)));
    return rx::Cancellable([watch] { watch->reset(); });
}

} // namespace tidemark::x11

#endif
