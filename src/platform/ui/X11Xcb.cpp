/*
 * Helpers shared by the X11 code: resolving a widget to Qt's xcb connection and its native window,
 * finding the first screen's root and the top-level widget on a native window, and sending a
 * client message to the window manager. A property is read in two steps: askDesktop sends the
 * request, and cardinalOf waits for the reply and frees it. No state is kept between calls.
 */
#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/X11Xcb.hpp"

#include <QByteArray>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace tidemark::x11 {

xcb_window_t nativeWindow(QWidget* window)
{
    // WA_WState_Created is tested first because winId() would create a native window for a widget
    // that has none.
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

std::optional<Target> targetOf(QWidget* window)
{
    xcb_connection_t* c = connection();
    // Without an X connection the widget is not looked at.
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
    // A setup with no screens gives no root.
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
    // Format 32 makes the data five 32-bit words; words not given stay zero from the
    // value-initialised event.
    event.format = 32;
    event.window = w;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The two substructure masks reach the window manager, which selects substructure redirect on
    // the root; propagate is 0.
    xcb_send_event(c, 0, rootWindow(c),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    // Flushed so the message leaves at once instead of waiting in the buffer.
    xcb_flush(c);
}

std::optional<uint32_t> cardinalOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<uint32_t> value;
    // An unset property comes back with type None, and the length is in bytes, so at least 4 means
    // one whole 32-bit value.
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_get_property_cookie_t askDesktop(xcb_connection_t* c, xcb_window_t w)
{
    // Offset 0 and length 1 ask for a single 32-bit value; delete 0 leaves the property in place.
    return xcb_get_property(c, 0, w, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
}

} // namespace tidemark::x11

#endif
