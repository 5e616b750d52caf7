#include "platform/ui/X11Compositing.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11CompositeWire.hpp"
#include "platform/ui/X11Xcb.hpp"

#ifdef TIDEMARK_HAVE_XCB_XFIXES
#include <xcb/xfixes.h>
#endif

#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <map>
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
// The one watch of the selection an application has: whether a compositing manager runs is
// followed for the windows' shapes and materials, and each change of hands for the strip,
// which must draw itself again into the pixmap a new compositing manager shows.
class CompositingWatch final : public QAbstractNativeEventFilter {
public:
    using Handovers = std::map<int, std::function<void(bool)>>;

    CompositingWatch(xcb_connection_t* c, uint8_t firstEvent, xcb_atom_t selection)
        : m_firstEvent(firstEvent)
        , m_selection(selection)
    {
        xcb_xfixes_select_selection_input(c, rootWindow(c), selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // Asked once after selecting, so that no change between the two is missed.
        m_compositing = isCompositing();
    }

    bool compositing() const { return m_compositing; }
    // Whether a follower of the change was set before.
    bool setChanged(std::function<void(bool)> changed)
    {
        if (m_changed)
            return true;
        m_changed = std::move(changed);
        return false;
    }
    // The callers told of each change of hands, by the number their token removes.
    std::weak_ptr<Handovers> handovers() const { return m_handovers; }
    int nextHandover() { return m_nextHandover++; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event || eventCode(event) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != m_selection)
            return false;
        const bool compositing = notify->owner != XCB_WINDOW_NONE;
        // Copied: a caller may end its token as it is told.
        const Handovers handovers = *m_handovers;
        for (const auto& [id, changedHands] : handovers)
            changedHands(compositing);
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
    std::shared_ptr<Handovers> m_handovers = std::make_shared<Handovers>();
    int m_nextHandover = 0;
    bool m_compositing = false;
};

// The application's watch of the selection, installed on first use.
CompositingWatch* compositingWatch()
{
    xcb_connection_t* c = connection();
    if (!c)
        return nullptr;
    return installFilterOnce<CompositingWatch>([&]() -> std::unique_ptr<CompositingWatch> {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!extension || !extension->present)
            return nullptr;
        // The extension answers nothing before its version is asked.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const xcb_atom_t selection = atom(c, compositingSelection);
        if (selection == XCB_ATOM_NONE)
            return nullptr;
        return std::make_unique<CompositingWatch>(c, extension->first_event, selection);
    });
}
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
    CompositingWatch* watch = compositingWatch();
    return watch && !watch->setChanged(std::move(changed));
}

rx::Cancellable watchCompositorHandover(std::function<void(bool)> changedHands)
{
    CompositingWatch* watch = compositingWatch();
    if (!watch || !changedHands)
        return {};
    const std::weak_ptr<CompositingWatch::Handovers> handovers = watch->handovers();
    const int id = watch->nextHandover();
    handovers.lock()->emplace(id, std::move(changedHands));
    return rx::Cancellable([handovers, id] {
        if (const auto held = handovers.lock())
            held->erase(id);
    });
}
#else
bool followCompositing(std::function<void(bool)>)
{
    return false;
}
rx::Cancellable watchCompositorHandover(std::function<void(bool)>)
{
    return {};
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

namespace {

// Whether the server has the extension at a version that names window pixmaps (0.2), asked
// once per connection.
bool namesPixmaps(xcb_connection_t* c)
{
    static xcb_connection_t* askedOf = nullptr;
    static bool answer = false;
    if (askedOf == c)
        return answer;
    askedOf = c;
    answer = false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &composite::extension);
    if (!extension || !extension->present)
        return answer;
    composite::QueryVersion request;
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<composite::VersionReply*>(xcb_wait_for_reply(
        c, composite::send(c, composite::queryVersion, false, &request, sizeof request), &error));
    answer = reply && (reply->major > 0 || reply->minor >= 2);
    std::free(reply);
    std::free(error);
    return answer;
}

// The window that holds `w` among the root's children: the window manager's frame of a
// top-level window it manages, or the window itself. None where `w` went.
xcb_window_t topLevelFrameOf(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_window_t root = rootWindow(c);
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return noWindow;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == noWindow)
            return w;
        w = parent;
    }
}

} // namespace

std::optional<bool> isRedirected(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target || !window->windowHandle() || !window->windowHandle()->handle()
        || !namesPixmaps(target->c))
        return std::nullopt;
    xcb_connection_t* c = target->c;
    const xcb_window_t topLevel = topLevelFrameOf(c, target->w);
    if (topLevel == noWindow)
        return std::nullopt;
    // Naming the window's pixmap is refused (BadMatch) unless it is redirected.
    composite::NameWindowPixmap request;
    request.window = topLevel;
    request.pixmap = xcb_generate_id(c);
    const xcb_void_cookie_t named { composite::send(
        c, composite::nameWindowPixmap, true, &request, sizeof request) };
    xcb_generic_error_t* error = xcb_request_check(c, named);
    const bool redirected = !error;
    std::free(error);
    if (redirected)
        xcb_free_pixmap(c, request.pixmap);
    return redirected;
}

} // namespace tidemark::x11

#endif
