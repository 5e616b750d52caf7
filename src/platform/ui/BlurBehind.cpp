#include "platform/ui/BlurBehind.hpp"

#include "platform/ui/X11Hints.hpp"

#include <QWidget>

#ifdef TIDEMARK_HAVE_XCB
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#endif

namespace tidemark::blur {

#ifdef TIDEMARK_HAVE_XCB
namespace {

constexpr const char* blurRegionAtomName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// KWin's blur effect, while loaded, puts a property of the blur atom's name on the root
// window; it blurs only what a compositing manager blends.
bool askServer()
{
    xcb_connection_t* c = x11::connection();
    if (!c || !x11::isCompositing())
        return false;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.rem)
        return false;
    const xcb_atom_t blurAtom = x11::atom(c, blurRegionAtomName, true);
    if (blurAtom == XCB_ATOM_NONE)
        return false;
    xcb_list_properties_reply_t* list
        = xcb_list_properties_reply(c, xcb_list_properties(c, screens.data->root), nullptr);
    if (!list)
        return false;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(list);
    const int count = xcb_list_properties_atoms_length(list);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = atoms[i] == blurAtom;
    std::free(list);
    return found;
}

} // namespace

bool isAvailable()
{
    static const bool available = askServer();
    return available;
}

void setRegion(QWidget* window, const QRegion& region)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)
        || !isAvailable())
        return;
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    const auto nativeWindow = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t blurAtom = x11::atom(c, blurRegionAtomName);
    if (region.isEmpty()) {
        xcb_delete_property(c, nativeWindow, blurAtom);
    } else {
        const double ratio = window->devicePixelRatioF();
        std::vector<uint32_t> values;
        for (const QRect& r : region) {
            values.push_back(uint32_t(std::lround(r.x() * ratio)));
            values.push_back(uint32_t(std::lround(r.y() * ratio)));
            values.push_back(uint32_t(std::lround(r.width() * ratio)));
            values.push_back(uint32_t(std::lround(r.height() * ratio)));
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, nativeWindow, blurAtom, XCB_ATOM_CARDINAL, 32,
            uint32_t(values.size()), values.data());
    }
    xcb_flush(c);
}

#else

bool isAvailable()
{
    return false;
}

void setRegion(QWidget*, const QRegion&) { }

#endif

} // namespace tidemark::blur
