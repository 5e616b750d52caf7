#pragma once

#include <cstdint>

struct xcb_connection_t;

// The program's way to the X server, and the atoms it names things by. Every X11 request of
// the program (window hints, the watches on the server's events, the blur behind windows,
// frames sent straight to windows) goes through Qt's own connection.

namespace tidemark::x11 {

// Qt's connection to the X server; null off X11.
xcb_connection_t* connection();
bool isAvailable();
// The atom of `name`, asked of the server once and kept for as long as the connection lasts
// (the server never renames one). With `onlyIfExists`, none (0) where the server has no atom
// of that name yet, rather than making one.
std::uint32_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

} // namespace tidemark::x11
