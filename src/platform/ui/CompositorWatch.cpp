/*
 * Follows whether a compositing manager holds the screen's compositing selection, and asks whether
 * a window is redirected. The handover watch takes XFixes selection notifications through a
 * HandoverWatch native event filter, held by the returned Cancellable; the redirection check sends
 * Composite requests built by hand, caching per connection whether the server can name window
 * pixmaps.
 */
#include "platform/ui/CompositorWatch.hpp"

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Connection.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <memory>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#ifdef TIDEMARK_HAVE_XCB_XFIXES
#include <xcb/xfixes.h>
#endif

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace tidemark::x11 {

#if defined(TIDEMARK_HAVE_XCB) && defined(TIDEMARK_HAVE_XCB_XFIXES)
namespace {

// Reports each notification for one selection: true when a new owner holds it, false when it has
// none.
class HandoverWatch final : public QAbstractNativeEventFilter {
public:
    // XFixes event codes start at the extension's first event number, so the notify code is that
    // number offset by the selection-notify index.
    HandoverWatch(uint8_t firstEvent, xcb_atom_t selection, std::function<void(bool)> changedHands)
        : m_notify(uint8_t(firstEvent + XCB_XFIXES_SELECTION_NOTIFY))
        , m_selection(selection)
        , m_changedHands(std::move(changedHands))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, so it is masked off before comparing.
        if ((event->response_type & 0x7f) != m_notify)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == m_selection)
            m_changedHands(notify->owner != XCB_WINDOW_NONE);
        return false;
    }

private:
    uint8_t m_notify;
    xcb_atom_t m_selection;
    std::function<void(bool)> m_changedHands;
};

} // namespace

rx::Cancellable watchCompositorHandover(std::function<void(bool)> changedHands)
{
    xcb_connection_t* c = connection();
    // An empty Cancellable means nothing is watched: no X, no callback, no XFixes or no atom.
    if (!c || !changedHands)
        return {};
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return {};
    // The extension answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // _NET_WM_CM_S0 is the compositing manager selection for screen 0.
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return {};
    // The same events the program may have asked for already (whether one runs is followed
    // too): asking again changes nothing, and they are never asked off, which would end the
    // other's.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A new owner, the owner window's destruction and its client's disconnect all produce
    // notifications.
    xcb_xfixes_select_selection_input(c, root, selection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    auto watch = std::make_shared<InstalledFilter>(std::make_unique<HandoverWatch>(
        extension->first_event, selection, std::move(changedHands)));
    // The filter is shared with the cancel action; running it resets the holder.
    return rx::Cancellable([watch] { watch->reset(); });
}
#else
rx::Cancellable watchCompositorHandover(std::function<void(bool)>)
{
    return {};
}
#endif

#ifdef TIDEMARK_HAVE_XCB
namespace {

// The two requests of the Composite extension asked here, sent as they stand on the wire
// (the extension's own xcb library need not be installed).
xcb_extension_t compositeExtension = { "Composite", 0 };

// Laid out as the request goes on the wire; the opcode and length fields stay zero for
// xcb_send_request to fill in.
struct CompositeQueryVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint32_t clientMajor = 0;
    uint32_t clientMinor = 0;
};
struct CompositeVersionReply {
    uint8_t responseType;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t major;
    uint32_t minor;
    uint8_t pad1[16];
};
struct CompositeNameWindowPixmap {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint32_t window = 0;
    uint32_t pixmap = 0;
};

unsigned sendComposite(xcb_connection_t* c, uint8_t opcode, bool isVoid, void* request, size_t size)
{
    const xcb_protocol_request_t header { 2, &compositeExtension, opcode, uint8_t(isVoid) };
    // xcb_send_request writes into the two entries before the vector it is given, so the request
    // starts at parts + 2.
    iovec parts[4];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    parts[3].iov_base = nullptr;
    // Pads the request to a multiple of four bytes: 12 bytes need none, 10 would need 2.
    parts[3].iov_len = -size & 3;
    // Checked, so an error goes to whoever waits on the returned sequence number rather than to
    // the event queue.
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &header);
}

// Whether the server has the extension at a version that names window pixmaps (0.2), asked
// once per connection.
bool namesPixmaps(xcb_connection_t* c)
{
    // Cached per connection: a different connection pointer asks again.
    static xcb_connection_t* askedOf = nullptr;
    static bool answer = false;
    if (askedOf == c)
        return answer;
    askedOf = c;
    answer = false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &compositeExtension);
    if (!extension || !extension->present)
        return answer;
    CompositeQueryVersion request;
    request.clientMajor = 0;
    // The client offers 0.4; the server answers with the version it supports, and 0.2 or later
    // names window pixmaps.
    request.clientMinor = 4;
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<CompositeVersionReply*>(
        xcb_wait_for_reply(c, sendComposite(c, 0, false, &request, sizeof request), &error));
    answer = reply && (reply->major > 0 || reply->minor >= 2);
    std::free(reply);
    std::free(error);
    return answer;
}

} // namespace

std::optional<bool> isRedirected(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c || !window || !window->windowHandle() || !window->windowHandle()->handle()
        || !namesPixmaps(c))
        return std::nullopt;
    // Naming the window's pixmap is refused (BadMatch) unless it is redirected.
    CompositeNameWindowPixmap request;
    request.window = xcb_window_t(window->winId());
    request.pixmap = xcb_generate_id(c);
    const xcb_void_cookie_t named { sendComposite(c, 6, true, &request, sizeof request) };
    // Waits a round trip for the server's answer: no error means the window is redirected.
    xcb_generic_error_t* error = xcb_request_check(c, named);
    const bool redirected = !error;
    std::free(error);
    // On success the server made a pixmap under the new id, which is freed at once; on failure
    // none exists.
    if (redirected)
        xcb_free_pixmap(c, request.pixmap);
    return redirected;
}
#else
std::optional<bool> isRedirected(QWidget*)
{
    return std::nullopt;
}
#endif

} // namespace tidemark::x11
