#include "platform/ui/X11PointerPresses.hpp"

#ifdef TIDEMARK_HAVE_XCB

#include "platform/ui/EventWatchers.hpp"
#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Xcb.hpp"

#include <QGuiApplication>

#ifdef TIDEMARK_HAVE_XCB_XINPUT
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#endif

namespace tidemark::x11 {

#ifdef TIDEMARK_HAVE_XCB_XINPUT
namespace {

class PressWatch final : public QAbstractNativeEventFilter {
public:
    explicit PressWatch(xcb_connection_t* c, uint8_t opcode)
        : m_connection(c)
        , m_opcode(opcode)
    {
    }

    std::uint64_t add(std::function<void(QPoint)> onPress)
    {
        const std::uint64_t key = m_watchers.add(std::move(onPress));
        if (m_watchers.size() == 1)
            select(true);
        return key;
    }

    void remove(std::uint64_t key)
    {
        m_watchers.remove(key);
        if (m_watchers.empty())
            select(false);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const xcb_generic_event_t* event = xcbEvent(type, message);
        if (m_watchers.empty() || !event || eventCode(event) != XCB_GE_GENERIC)
            return false;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        // Wheels and the buttons beyond the third scroll or go back; they close nothing.
        if (press->detail < 1 || press->detail > 3)
            return false;
        // Raw events carry no position: where the pointer is now is where it was pressed.
        xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(
            m_connection, xcb_query_pointer(m_connection, rootWindow(m_connection)), nullptr);
        if (!pointer)
            return false;
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QPoint at(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
        std::free(pointer);
        m_watchers.tell(at);
        return false;
    }

private:
    void select(bool on)
    {
        struct {
            xcb_input_event_mask_t header;
            uint32_t mask;
        } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
            on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u };
        xcb_input_xi_select_events(m_connection, rootWindow(m_connection), 1, &mask.header);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    uint8_t m_opcode;
    EventWatchers<QPoint> m_watchers;
};

// The watch of this application, made the first time the server can give it raw presses.
std::unique_ptr<PressWatch> makePressWatch(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return nullptr;
    // Raw events reach clients on the root window from version 2.1 on.
    xcb_input_xi_query_version_reply_t* version
        = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    const bool recent = version
        && (version->major_version > 2
            || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!recent)
        return nullptr;
    return std::make_unique<PressWatch>(c, extension->major_opcode);
}

} // namespace

rx::Cancellable watchPointerPresses(std::function<void(QPoint)> onPress)
{
    xcb_connection_t* c = connection();
    PressWatch* watch
        = c ? installFilterOnce<PressWatch>([c] { return makePressWatch(c); }) : nullptr;
    if (!watch)
        return {};
    return watchToken(watch, watch->add(std::move(onPress)));
}
#else
rx::Cancellable watchPointerPresses(std::function<void(QPoint)>)
{
    return {};
}
#endif

} // namespace tidemark::x11

#endif
