/*
 * Asks KWin, over the X connection, to blur behind a window, and learns whether it offers to from
 * a property on the root window. isSupported asks the server on each call until followSupport
 * installs a SupportWatch, a native event filter that keeps the last answer from property
 * notifications and reports each change. setRegion writes or deletes a window's request as four
 * 32-bit values per rectangle, and region reads it back.
 */
#include "platform/ui/BlurBehind.hpp"

#include "platform/ui/NativeEventFilters.hpp"

#include <QWidget>

#ifdef TIDEMARK_HAVE_XCB
#include "platform/ui/X11Xcb.hpp"

#include <cstdlib>
#include <memory>
#endif

namespace tidemark::blur {

#ifdef TIDEMARK_HAVE_XCB
namespace {

constexpr const char* blurRegionAtomName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

using x11::eventCode;
using x11::rootWindow;
using x11::Target;
using x11::targetOf;
using x11::xcbEvent;

// Whether the root window holds the announcement (of any type and value: KWin writes one byte
// typed by the atom itself). A round trip.
bool announced(xcb_connection_t* c, xcb_atom_t blurAtom)
{
    // An atom that could not be had names no property on the root window, so there is nothing to
    // ask.
    if (blurAtom == XCB_ATOM_NONE)
        return false;
    // A length of zero asks for none of the value: the reply's type alone tells whether the
    // property exists, since a missing one comes back typed NONE.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, rootWindow(c), blurAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool found = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

// Follows the announcement on the root window. Qt selects the root window's property changes
// for its own needs (the work area, the desktop's settings), so the events come without asking.
class SupportWatch final : public QAbstractNativeEventFilter {
public:
    SupportWatch(xcb_connection_t* c, xcb_atom_t blurAtom, std::function<void(bool)> changed)
        : m_root(rootWindow(c))
        , m_atom(blurAtom)
        , m_changed(std::move(changed))
        , m_supported(announced(c, blurAtom))
    {
    }

    bool supported() const { return m_supported; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (!event || eventCode(event) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window != m_root || notify->atom != m_atom)
            return false;
        // A new value means the effect is loaded; a deletion means it went.
        const bool supported = notify->state == XCB_PROPERTY_NEW_VALUE;
        // Only a change reaches the callback: a property rewritten while already supported calls
        // nothing.
        if (supported != m_supported) {
            m_supported = supported;
            if (m_changed)
                m_changed(supported);
        }
        // Never consumes the event, so Qt still sees the root window's property changes it relies
        // on.
        return false;
    }

private:
    xcb_window_t m_root;
    xcb_atom_t m_atom;
    std::function<void(bool)> m_changed;
    bool m_supported;
};

} // namespace

bool isSupported()
{
    if (const SupportWatch* watch = installedFilter<SupportWatch>())
        return watch->supported();
    xcb_connection_t* c = x11::connection();
    return c && announced(c, x11::atom(c, blurRegionAtomName, true));
}

bool followSupport(std::function<void(bool)> changed)
{
    xcb_connection_t* c = x11::connection();
    // A second call finds the watch installed and returns false, so only the first call's
    // `changed` is kept.
    if (!c || installedFilter<SupportWatch>() || rootWindow(c) == XCB_WINDOW_NONE)
        return false;
    // Made if need be: a blur effect loaded later announces itself with this very atom.
    const xcb_atom_t blurAtom = x11::atom(c, blurRegionAtomName);
    if (blurAtom == XCB_ATOM_NONE)
        return false;
    return installFilterOnce<SupportWatch>([&] {
        return std::make_unique<SupportWatch>(c, blurAtom, std::move(changed));
    }) != nullptr;
}

bool setRegion(QWidget* window, const std::optional<std::vector<QRect>>& deviceRects)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return false;
    const auto [c, w] = *target;
    const xcb_atom_t blurAtom = x11::atom(c, blurRegionAtomName);
    // With no list the property is deleted; an empty list still writes a property of zero values.
    if (!deviceRects) {
        xcb_delete_property(c, w, blurAtom);
    } else {
        std::vector<uint32_t> values;
        values.reserve(deviceRects->size() * 4);
        for (const QRect& r : *deviceRects) {
            // A rect at (10, 20) of 300 by 40 writes 10, 20, 300, 40; negative coordinates wrap to
            // large unsigned values, which region reads back through int32_t.
            values.push_back(uint32_t(r.x()));
            values.push_back(uint32_t(r.y()));
            values.push_back(uint32_t(r.width()));
            values.push_back(uint32_t(r.height()));
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, blurAtom, XCB_ATOM_CARDINAL, 32,
            uint32_t(values.size()), values.data());
    }
    // Out with the next write to the server, as the window's shapes go.
    return true;
}

std::optional<std::vector<QRect>> region(QWidget* window)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return std::nullopt;
    const auto [c, w] = *target;
    // The length is counted in 32-bit units, so at most 4096 values, 1024 rectangles, are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, w, x11::atom(c, blurRegionAtomName), XCB_ATOM_CARDINAL, 0, 4096),
        nullptr);
    // A missing property comes back typed NONE and ends here too, as does one of another type or
    // format.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32) {
        std::free(reply);
        return std::nullopt;
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    std::vector<QRect> rects;
    // Only whole groups of four are read: seven values give one rectangle and the last three are
    // dropped.
    for (int i = 0; i + 3 < count; i += 4)
        rects.emplace_back(int(int32_t(values[i])), int(int32_t(values[i + 1])), int(values[i + 2]),
            int(values[i + 3]));
    std::free(reply);
    return rects;
}

#else

// Without xcb there is no server to ask: nothing is supported, followed or set, and no window
// holds a region.
bool isSupported()
{
    return false;
}

bool followSupport(std::function<void(bool)>)
{
    return false;
}

bool setRegion(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}

std::optional<std::vector<QRect>> region(QWidget*)
{
    return std::nullopt;
}

#endif

} // namespace tidemark::blur
