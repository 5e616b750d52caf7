#include "platform/ui/X11Compositing.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Xcb.hpp"

#ifdef TIDEMARK_HAVE_XCB_XFIXES
#include <xcb/xfixes.h>
#endif

#include <cstdlib>
#include <memory>
#include <optional>

namespace tidemark::x11 {

namespace {

// Screens beside the first are rare (multi-head is one screen under RandR).
constexpr const char* compositingSelection = "_NET_WM_CM_S0";

// The compositing manager's selection, on Qt's connection.
struct Selection {
    xcb_connection_t* c;
    xcb_atom_t atom;
};
std::optional<Selection> selectionOnConnection()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return std::nullopt;
    return Selection { c, selection };
}

bool ownedIn(xcb_get_selection_owner_reply_t* reply)
{
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

#ifdef TIDEMARK_HAVE_XCB_XFIXES
class CompositingWatch final : public QAbstractNativeEventFilter {
public:
    CompositingWatch(xcb_connection_t* c, uint8_t firstEvent, xcb_atom_t selection,
        std::function<void(bool)> changed)
        : m_firstEvent(firstEvent)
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
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event || eventCode(event) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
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
    uint8_t m_firstEvent;
    xcb_atom_t m_selection;
    std::function<void(bool)> m_changed;
    bool m_compositing = false;
};
#endif

} // namespace

bool isCompositing()
{
    const std::optional<Selection> selection = selectionOnConnection();
    if (!selection)
        return false;
    const auto [c, owned] = *selection;
    return ownedIn(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, owned), nullptr));
}

#ifdef TIDEMARK_HAVE_XCB_XFIXES
bool followCompositing(std::function<void(bool)> changed)
{
    xcb_connection_t* c = connection();
    if (!c || installedFilter<CompositingWatch>())
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    // The extension answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    const xcb_atom_t selection = atom(c, compositingSelection);
    if (selection == XCB_ATOM_NONE)
        return false;
    return installFilterOnce<CompositingWatch>([&] {
        return std::make_unique<CompositingWatch>(
            c, extension->first_event, selection, std::move(changed));
    }) != nullptr;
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
    if (const CompositingWatch* watch = installedFilter<CompositingWatch>())
        return watch->compositing();
#endif
    // The question sent on the last call, on its connection.
    static xcb_connection_t* askedOn = nullptr;
    static std::optional<xcb_get_selection_owner_cookie_t> asked;
    const std::optional<Selection> found = selectionOnConnection();
    if (!found)
        return false;
    const auto [c, selection] = *found;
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

} // namespace tidemark::x11

#endif
