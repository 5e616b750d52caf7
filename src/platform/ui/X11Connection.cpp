#include "platform/ui/X11Connection.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace tidemark::x11 {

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

xcb_window_t nativeWindow(QWidget* window)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

std::optional<Target> targetOf(QWidget* window)
{
    xcb_connection_t* c = connection();
    const xcb_window_t w = c ? nativeWindow(window) : noWindow;
    if (w == XCB_WINDOW_NONE)
        return std::nullopt;
    return Target { c, w };
}

const xcb_generic_event_t* xcbEvent(const QByteArray& type, void* message)
{
    return type == "xcb_generic_event_t" ? static_cast<const xcb_generic_event_t*>(message)
                                         : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : noWindow;
}

QWidget* topLevelOf(xcb_window_t w)
{
    QWidget* widget = QWidget::find(static_cast<WId>(w));
    return widget && widget->isWindow() ? widget : nullptr;
}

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

} // namespace tidemark::x11

#endif
