#include "platform/ui/X11Hints.hpp"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>
#ifdef TIDEMARK_HAVE_XCB_SHAPE
#include <xcb/shape.h>
#endif

#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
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

bool wasCompositing()
{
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

namespace {

bool supportsActivation(xcb_connection_t* c, xcb_get_property_reply_t* reply)
{
    if (!reply)
        return false;
    bool found = false;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        const xcb_atom_t activation = atom(c, "_NET_ACTIVE_WINDOW");
        found = std::find(atoms, atoms + count, activation) != atoms + count;
    }
    std::free(reply);
    return found;
}

// Whether a window manager takes requests for the keyboard: the answer to the question sent on
// the last call (the first call asks and waits).
bool windowManagerActivates(xcb_connection_t* c)
{
    static xcb_connection_t* askedOn = nullptr;
    static std::optional<xcb_get_property_cookie_t> asked;
    if (askedOn != c)
        asked.reset();
    const auto ask = [c] {
        // The list of what the window manager supports runs to a few hundred atoms.
        return xcb_get_property(
            c, 0, rootWindow(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096);
    };
    const xcb_get_property_cookie_t question = asked ? *asked : ask();
    const bool activates = supportsActivation(c, xcb_get_property_reply(c, question, nullptr));
    asked = ask();
    askedOn = c;
    return activates;
}

} // namespace

bool requestKeyboard(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE || windowManagerActivates(c))
        return false;
    // A window the server cannot focus (unmapped since, by another request) answers with an
    // error, which nobody waits for: it is dropped.
    const xcb_void_cookie_t request
        = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    xcb_discard_reply(c, request.sequence);
    xcb_flush(c);
    return true;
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

void setOnAllDesktops(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
        32, 1, &allDesktops);
    xcb_flush(c);
}

namespace {

// The windows whose _NET_WM_STATE holds what setSkipTaskbar wrote to it unmapped, and whether
// that was to skip the taskbar. A window leaves the list when the property is deleted (by a
// window manager withdrawing it, or by Qt finding no state to write) or the window destroyed.
class WrittenStates final : public QAbstractNativeEventFilter {
public:
    // Whether the window's property still holds `skip`, as written last.
    bool holds(xcb_connection_t* c, xcb_window_t w, bool skip)
    {
        watch(c);
        const auto found = m_written.find(w);
        return found != m_written.end() && found->second == skip;
    }

    void wrote(xcb_window_t w, bool skip) { m_written[w] = skip; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (m_written.empty() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->atom == m_state && notify->state == XCB_PROPERTY_DELETE)
                m_written.erase(notify->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_written.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(xcb_connection_t* c)
    {
        if (c == m_connection)
            return;
        m_written.clear();
        m_connection = c;
        m_state = atom(c, "_NET_WM_STATE");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    std::unordered_map<xcb_window_t, bool> m_written;
};

WrittenStates& writtenStates()
{
    static WrittenStates states;
    return states;
}

} // namespace

void setSkipTaskbar(QWidget* window, bool skip, bool mapped)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return;
    WrittenStates& written = writtenStates();
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (mapped) {
        // A mapped window's state belongs to the window manager: ask it by a client message.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[2] = skipPager;
        event.data.data32[3] = 1; // from a normal application
        xcb_send_event(c, 0, rootWindow(c),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        xcb_flush(c);
        // Asked of a window manager, if any, which deletes the property as it withdraws the
        // window; without one, the property keeps what was written before.
        return;
    }
    if (written.holds(c, w, skip))
        return;
    // Unmapped: the window is withdrawn, and the window manager drops the state of a withdrawn
    // window. What the property still holds is Qt's, from the last mapping, and Qt merges its
    // states into whatever it finds as it maps the window again: the property is written
    // without reading it first, which would cost a round trip on every show.
    std::vector<xcb_atom_t> atoms;
    if (skip) {
        atoms.push_back(skipTaskbar);
        atoms.push_back(skipPager);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
    written.wrote(w, skip);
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
bool wasCompositing()
{
    return false;
}
void setDockWindowType(QWidget*) { }
void setOnAllDesktops(QWidget*) { }
void setSkipTaskbar(QWidget*, bool, bool) { }
bool requestKeyboard(QWidget*)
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
