#pragma once

// The requests of the X server's Composite extension that the program (and its tests' stand-in
// compositing manager) send, as they stand on the wire: the extension's own xcb library need
// not be installed. Only for builds with xcb.

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

namespace tidemark::x11::composite {

// xcb keeps what it learns of the extension on the connection, found by this object's address:
// one for the whole program.
inline xcb_extension_t extension = { "Composite", 0 };

enum Opcode : uint8_t {
    queryVersion = 0,
    redirectSubwindows = 2,
    unredirectSubwindows = 4,
    nameWindowPixmap = 6,
};

// Redirected windows the client itself copies to the screen.
constexpr uint8_t manualUpdate = 1;

struct QueryVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint32_t clientMajor = 0;
    uint32_t clientMinor = 4;
};
struct VersionReply {
    uint8_t responseType;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t major;
    uint32_t minor;
    uint8_t pad1[16];
};
struct Redirection {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint32_t window = 0;
    uint8_t update = manualUpdate;
    uint8_t pad[3] = {};
};
struct NameWindowPixmap {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t length = 0;
    uint32_t window = 0;
    uint32_t pixmap = 0;
};

// Sends `request` (one of the structs above) as the extension's request `opcode`, checked;
// `isVoid` for a request without a reply. The sequence number, for its reply or its check.
inline unsigned send(
    xcb_connection_t* c, Opcode opcode, bool isVoid, void* request, std::size_t size)
{
    const xcb_protocol_request_t header { 2, &extension, opcode, uint8_t(isVoid) };
    iovec parts[4];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = -size & 3;
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &header);
}

} // namespace tidemark::x11::composite
