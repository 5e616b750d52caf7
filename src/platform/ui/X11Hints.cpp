#include "platform/ui/X11Hints.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>
#ifdef TIDEMARK_HAVE_XCB_SHAPE
#include <xcb/shape.h>
#endif
#ifdef TIDEMARK_HAVE_XCB_XINPUT
#include <xcb/xinput.h>
#endif
#ifdef TIDEMARK_HAVE_XCB_XFIXES
#include <xcb/xfixes.h>
#endif

#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#endif

namespace tidemark::x11 {

#ifdef TIDEMARK_HAVE_XCB
namespace {

constexpr xcb_window_t noWindow = XCB_WINDOW_NONE;

xcb_window_t nativeWindow(QWidget* window)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : noWindow;
}

#ifdef TIDEMARK_HAVE_XCB_SHAPE
bool hasShapeExtension(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shape_id);
    return extension && extension->present;
}

// Rectangles in device pixels, as the X server counts them.
std::vector<xcb_rectangle_t> deviceRectangles(QWidget* window, const std::vector<QRect>& rects)
{
    const qreal ratio = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> result;
    result.reserve(rects.size());
    for (const QRect& rect : rects) {
        if (rect.isEmpty())
            continue;
        const QRect scaled(QPoint(qFloor(rect.left() * ratio), qFloor(rect.top() * ratio)),
            QPoint(qCeil((rect.right() + 1) * ratio) - 1, qCeil((rect.bottom() + 1) * ratio) - 1));
        result.push_back({ static_cast<int16_t>(scaled.x()), static_cast<int16_t>(scaled.y()),
            static_cast<uint16_t>(scaled.width()), static_cast<uint16_t>(scaled.height()) });
    }
    return result;
}

bool setShape(
    QWidget* window, xcb_shape_kind_t kind, const std::optional<std::vector<QRect>>& rects)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE || !hasShapeExtension(c))
        return false;
    if (!rects) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, w, 0, 0, XCB_PIXMAP_NONE);
        return true;
    }
    const std::vector<xcb_rectangle_t> device = deviceRectangles(window, *rects);
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
        static_cast<uint32_t>(device.size()), device.data());
    return true;
}
#endif

} // namespace

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

bool isAvailable()
{
    return connection() != nullptr;
}

// Each lookup is a round trip to the server, and the hints are set at every show.
std::uint32_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists)
{
    static xcb_connection_t* known = nullptr;
    static std::map<std::string, xcb_atom_t, std::less<>> atoms;
    if (c != known) {
        atoms.clear();
        known = c;
    }
    if (const auto found = atoms.find(std::string_view(name)); found != atoms.end())
        return found->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c,
        xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    // An atom asked for only if it exists may be made later: only those found are kept.
    if (result != XCB_ATOM_NONE)
        atoms.emplace(name, result);
    return result;
}

namespace {

// Screens beside the first are rare (multi-head is one screen under RandR).
constexpr const char* compositingSelection = "_NET_WM_CM_S0";

bool ownedIn(xcb_get_selection_owner_reply_t* reply)
{
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

} // namespace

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

bool isCompositing()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return false;
    return ownedIn(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
}

#ifdef TIDEMARK_HAVE_XCB_XFIXES
namespace {

class CompositingWatch final : public QAbstractNativeEventFilter {
public:
    CompositingWatch(xcb_connection_t* c, uint8_t firstEvent, xcb_atom_t selection,
        std::function<void(bool)> changed)
        : m_connection(c)
        , m_firstEvent(firstEvent)
        , m_selection(selection)
        , m_changed(std::move(changed))
    {
        xcb_xfixes_select_selection_input(c, rootWindow(c), selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Asked once after selecting, so that no change between the two is missed.
        m_compositing = isCompositing();
    }

    bool compositing() const { return m_compositing; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != m_selection)
            return false;
        const bool compositing = notify->owner != XCB_WINDOW_NONE;
        if (compositing != m_compositing) {
            m_compositing = compositing;
            if (m_changed)
                m_changed(compositing);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    uint8_t m_firstEvent;
    xcb_atom_t m_selection;
    std::function<void(bool)> m_changed;
    bool m_compositing = false;
};

QPointer<QCoreApplication> g_compositingWatchedIn;
CompositingWatch* g_compositingWatch = nullptr;

CompositingWatch* compositingWatch()
{
    return g_compositingWatch && g_compositingWatchedIn == QCoreApplication::instance()
        ? g_compositingWatch
        : nullptr;
}

} // namespace

bool followCompositing(std::function<void(bool)> changed)
{
    xcb_connection_t* c = connection();
    if (!c || compositingWatch())
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    // The extension answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return false;
    auto* watch = new CompositingWatch(c, extension->first_event, selection, std::move(changed));
    g_compositingWatch = watch;
    g_compositingWatchedIn = QCoreApplication::instance();
    QCoreApplication::instance()->installNativeEventFilter(watch);
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [watch] {
        if (g_compositingWatch == watch)
            g_compositingWatch = nullptr;
        delete watch;
    });
    return true;
}
#else
bool followCompositing(std::function<void(bool)>)
{
    return false;
}
#endif

bool wasCompositing()
{
#ifdef TIDEMARK_HAVE_XCB_XFIXES
    if (const CompositingWatch* watch = compositingWatch())
        return watch->compositing();
#endif
    // The question sent on the last call, on its connection.
    static xcb_connection_t* askedOn = nullptr;
    static std::optional<xcb_get_selection_owner_cookie_t> asked;
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return false;
    if (askedOn != c)
        asked.reset();
    // The first time, the question is asked and answered now.
    const xcb_get_selection_owner_cookie_t question
        = asked ? *asked : xcb_get_selection_owner(c, selection);
    const bool owned = ownedIn(xcb_get_selection_owner_reply(c, question, nullptr));
    asked = xcb_get_selection_owner(c, selection);
    askedOn = c;
    xcb_flush(c);
    return owned;
}

void setDockWindowType(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_flush(c);
}

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;

void sendToRoot(
    xcb_connection_t* c, xcb_window_t w, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(c, 0, rootWindow(c),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

std::optional<uint32_t> cardinalOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<uint32_t> value;
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_get_property_cookie_t askDesktop(xcb_connection_t* c, xcb_window_t w)
{
    return xcb_get_property(c, 0, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
}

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

// The program's top-level widget on native window `w`, if any.
QWidget* topLevelOf(xcb_window_t w)
{
    QWidget* widget = QWidget::find(static_cast<WId>(w));
    return widget && widget->isWindow() ? widget : nullptr;
}

// The one event filter of type `Filter` of the running application, made on its connection
// the first time it is asked for. A new application (tests make several, one after the other)
// has a new connection and gets a filter of its own; the old one goes with its application.
template <class Filter> Filter* filterOfThisApplication()
{
    static QPointer<QCoreApplication> installedIn;
    static Filter* filter = nullptr;
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    if (!filter || installedIn != QCoreApplication::instance()) {
        filter = new Filter(c);
        installedIn = QCoreApplication::instance();
        QCoreApplication::instance()->installNativeEventFilter(filter);
        QObject::connect(
            QCoreApplication::instance(), &QObject::destroyed, [f = filter] { delete f; });
    }
    return filter;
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
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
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
    return filterOfThisApplication<WindowManagerWatch>();
}

} // namespace

void watchWindowManager()
{
    theWatch();
}

void setInitialState(QWidget* window, InitialState state)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    if (WindowManagerWatch* watch = theWatch())
        watch->expect(w, state.allDesktops);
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
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    // _NET_WM_STATE_ADD or _REMOVE, both states, from a normal application.
    sendToRoot(c, w, atom(c, "_NET_WM_STATE"),
        { skip ? 1u : 0u, atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            atom(c, "_NET_WM_STATE_SKIP_PAGER"), 1u });
}

void moveToCurrentDesktop(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    const xcb_get_property_cookie_t current = xcb_get_property(
        c, 0, rootWindow(c), atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    const xcb_get_property_cookie_t own = askDesktop(c, w);
    const std::optional<uint32_t> here = cardinalOf(c, current);
    const std::optional<uint32_t> there = cardinalOf(c, own);
    if (!here || !there || *there == allDesktops || *there == *here)
        return;
    sendToRoot(c, w, atom(c, "_NET_WM_DESKTOP"), { *here, 1 });
}

#ifdef TIDEMARK_HAVE_XCB_XINPUT
namespace {

class PressWatch final : public QAbstractNativeEventFilter {
public:
    explicit PressWatch(xcb_connection_t* c, uint8_t opcode)
        : m_connection(c)
        , m_opcode(opcode)
    {
    }

    std::uint64_t add(std::function<void(QPoint)> onPress)
    {
        const std::uint64_t key = ++m_next;
        m_watchers.emplace(key, std::move(onPress));
        if (m_watchers.size() == 1)
            select(true);
        return key;
    }

    void remove(std::uint64_t key)
    {
        m_watchers.erase(key);
        if (m_watchers.empty())
            select(false);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (m_watchers.empty() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            return false;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        // Wheels and the buttons beyond the third scroll or go back; they close nothing.
        if (press->detail < 1 || press->detail > 3)
            return false;
        // Raw events carry no position: where the pointer is now is where it was pressed.
        xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(
            m_connection, xcb_query_pointer(m_connection, rootWindow(m_connection)), nullptr);
        if (!pointer)
            return false;
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QPoint at(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
        std::free(pointer);
        // A watcher may end its own watch, or another's, as it is told.
        std::vector<std::uint64_t> keys;
        keys.reserve(m_watchers.size());
        for (const auto& [key, watcher] : m_watchers)
            keys.push_back(key);
        for (const std::uint64_t key : keys) {
            if (auto found = m_watchers.find(key); found != m_watchers.end()) {
                const auto watcher = found->second;
                watcher(at);
            }
        }
        return false;
    }

private:
    void select(bool on)
    {
        struct {
            xcb_input_event_mask_t header;
            uint32_t mask;
        } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
            on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u };
        xcb_input_xi_select_events(m_connection, rootWindow(m_connection), 1, &mask.header);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    uint8_t m_opcode;
    std::uint64_t m_next = 0;
    std::map<std::uint64_t, std::function<void(QPoint)>> m_watchers;
};

PressWatch* thePressWatch()
{
    static QPointer<QCoreApplication> installedIn;
    static PressWatch* watch = nullptr;
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    if (watch && installedIn == QCoreApplication::instance())
        return watch;
    watch = nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return nullptr;
    // Raw events reach clients on the root window from version 2.1 on.
    xcb_input_xi_query_version_reply_t* version
        = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool recent = version
        && (version->major_version > 2
            || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return nullptr;
    watch = new PressWatch(c, extension->major_opcode);
    installedIn = QCoreApplication::instance();
    QCoreApplication::instance()->installNativeEventFilter(watch);
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [w = watch] { delete w; });
    return watch;
}

} // namespace

rx::Cancellable watchPointerPresses(std::function<void(QPoint)> onPress)
{
    PressWatch* watch = thePressWatch();
    if (!watch)
        return {};
    const std::uint64_t key = watch->add(std::move(onPress));
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    return rx::Cancellable([watch, key, application] {
        if (application && thePressWatch() == watch)
            watch->remove(key);
    });
}
#else
rx::Cancellable watchPointerPresses(std::function<void(QPoint)>)
{
    return {};
}
#endif

namespace {

class FocusWatch;
FocusWatch* theFocusWatch();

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
        const std::uint64_t key = ++m_next;
        m_watchers.emplace(key, std::move(onFocus));
        return key;
    }

    void remove(std::uint64_t key) { m_watchers.erase(key); }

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
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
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
        // A watcher may remove itself or others as it is told.
        std::vector<std::uint64_t> keys;
        for (const auto& [key, watcher] : m_watchers)
            keys.push_back(key);
        QPointer<QWidget> guarded = widget;
        for (std::uint64_t key : keys) {
            auto found = m_watchers.find(key);
            if (found != m_watchers.end() && guarded)
                found->second(guarded.data());
        }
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
        const xcb_window_t current
            = active ? static_cast<xcb_window_t>(active->winId()) : XCB_WINDOW_NONE;
        // Source indication 1: an application's own request.
        sendToRoot(m_connection, w, m_activeWindow, { 1, time, current });
        // mutter drops every such request while GNOME Shell holds the input (its calendar's
        // list of notifications, say, which stays open after a click on one of them), and
        // gives the keyboard back to the window it had once that ends. A request still
        // unanswered after a moment is carried out by the program itself: the window manager
        // follows the server's focus, and hands the keyboard on when its hold ends.
        m_unanswered.insert(w);
        QTimer::singleShot(windowManagerPatience, qApp, [this, w] {
            if (theFocusWatch() != this || !m_unanswered.erase(w) || !isViewable(w))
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
    std::uint64_t m_next = 0;
    std::map<std::uint64_t, std::function<void(QWidget*)>> m_watchers;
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
    return filterOfThisApplication<FocusWatch>();
}

} // namespace

rx::Cancellable watchKeyboardFocus(std::function<void(QWidget*)> onFocus)
{
    FocusWatch* watch = theFocusWatch();
    if (!watch)
        return {};
    const std::uint64_t key = watch->add(std::move(onFocus));
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    return rx::Cancellable([watch, key, application] {
        if (application && theFocusWatch() == watch)
            watch->remove(key);
    });
}

bool takeKeyboardAmongOwnWindows(QWidget* window)
{
    FocusWatch* watch = theFocusWatch();
    const xcb_window_t w = watch ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return false;
    watch->askForKeyboard(w);
    return true;
}

bool askWindowManagerForKeyboard(QWidget* window)
{
    FocusWatch* watch = theFocusWatch();
    const xcb_window_t w = watch ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return false;
    watch->askWindowManager(w);
    return true;
}

void setTopStrut(QWidget* window, std::optional<TopStrut> strut)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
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
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    // Qt's list without the sync request; a window manager reads it as it maps the window.
    const xcb_atom_t protocols[]
        = { atom(c, "WM_DELETE_WINDOW"), atom(c, "WM_TAKE_FOCUS"), atom(c, "_NET_WM_PING") };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32,
        std::size(protocols), protocols);
    // kwin looks for the counter alone.
    xcb_delete_property(c, w, atom(c, "_NET_WM_SYNC_REQUEST_COUNTER"));
    xcb_flush(c);
}

bool setTransparentBackground(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return false;
    // The window's format as made: with an alpha channel, Qt chose a 32-bit visual for it.
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->format().hasAlpha())
        return false;
    const uint32_t transparent = 0;
    xcb_change_window_attributes(c, w, XCB_CW_BACK_PIXEL, &transparent);
    return true;
}

#ifdef TIDEMARK_HAVE_XCB_SHAPE
bool setInputShape(QWidget* window, const std::optional<std::vector<QRect>>& rects)
{
    return setShape(window, XCB_SHAPE_SK_INPUT, rects);
}

bool setBoundingShape(QWidget* window, const std::optional<std::vector<QRect>>& rects)
{
    return setShape(window, XCB_SHAPE_SK_BOUNDING, rects);
}
#else
bool setInputShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
bool setBoundingShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
#endif

void setAspectRatio(QWidget* window, int width, int height)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE || width <= 0 || height <= 0)
        return;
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

#else

xcb_connection_t* connection()
{
    return nullptr;
}
bool isAvailable()
{
    return false;
}
std::uint32_t atom(xcb_connection_t*, const char*, bool)
{
    return 0;
}
bool setInputShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
bool setBoundingShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
bool isCompositing()
{
    return false;
}
bool windowManagerRuns()
{
    return false;
}
#ifdef TIDEMARK_HAVE_XCB_XFIXES
namespace {

class CompositingWatch final : public QAbstractNativeEventFilter {
public:
    CompositingWatch(xcb_connection_t* c, uint8_t firstEvent, xcb_atom_t selection,
        std::function<void(bool)> changed)
        : m_connection(c)
        , m_firstEvent(firstEvent)
        , m_selection(selection)
        , m_changed(std::move(changed))
    {
        xcb_xfixes_select_selection_input(c, rootWindow(c), selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Asked once after selecting, so that no change between the two is missed.
        m_compositing = isCompositing();
    }

    bool compositing() const { return m_compositing; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != m_selection)
            return false;
        const bool compositing = notify->owner != XCB_WINDOW_NONE;
        if (compositing != m_compositing) {
            m_compositing = compositing;
            if (m_changed)
                m_changed(compositing);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    uint8_t m_firstEvent;
    xcb_atom_t m_selection;
    std::function<void(bool)> m_changed;
    bool m_compositing = false;
};

QPointer<QCoreApplication> g_compositingWatchedIn;
CompositingWatch* g_compositingWatch = nullptr;

CompositingWatch* compositingWatch()
{
    return g_compositingWatch && g_compositingWatchedIn == QCoreApplication::instance()
        ? g_compositingWatch
        : nullptr;
}

} // namespace

bool followCompositing(std::function<void(bool)> changed)
{
    xcb_connection_t* c = connection();
    if (!c || compositingWatch())
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    // The extension answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return false;
    auto* watch = new CompositingWatch(c, extension->first_event, selection, std::move(changed));
    g_compositingWatch = watch;
    g_compositingWatchedIn = QCoreApplication::instance();
    QCoreApplication::instance()->installNativeEventFilter(watch);
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [watch] {
        if (g_compositingWatch == watch)
            g_compositingWatch = nullptr;
        delete watch;
    });
    return true;
}
#else
bool followCompositing(std::function<void(bool)>)
{
    return false;
}
#endif

bool wasCompositing()
{
#ifdef TIDEMARK_HAVE_XCB_XFIXES
    if (const CompositingWatch* watch = compositingWatch())
        return watch->compositing();
#endif
    return false;
}
void setDockWindowType(QWidget*) { }
void setInitialState(QWidget*, InitialState) { }
void setSkipTaskbar(QWidget*, bool) { }
void moveToCurrentDesktop(QWidget*) { }
void dropSyncRequest(QWidget*) { }
void setTopStrut(QWidget*, std::optional<TopStrut>) { }
rx::Cancellable watchPointerPresses(std::function<void(QPoint)>)
{
    return {};
}
void watchWindowManager() { }
rx::Cancellable watchKeyboardFocus(std::function<void(QWidget*)>)
{
    return {};
}
bool takeKeyboardAmongOwnWindows(QWidget*)
{
    return false;
}
bool askWindowManagerForKeyboard(QWidget*)
{
    return false;
}
void setAspectRatio(QWidget*, int, int) { }
bool setTransparentBackground(QWidget*)
{
    return false;
}

#endif

} // namespace tidemark::x11
