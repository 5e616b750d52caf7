#include "platform/ui/X11Connection.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include <xcb/xcb.h>

#include <QGuiApplication>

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

} // namespace tidemark::x11

#endif
