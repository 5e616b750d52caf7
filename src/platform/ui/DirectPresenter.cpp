#include "platform/ui/DirectPresenter.hpp"

#include "platform/logging/LogCategories.hpp"
#include "platform/ui/NativeEventFilters.hpp"
#include "platform/ui/X11Connection.hpp"

#include <QWidget>
#include <QWindow>

#ifdef TIDEMARK_HAVE_XCB_SHM
#include "platform/ui/X11Xcb.hpp"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

#ifdef TIDEMARK_HAVE_XCB_SHM

namespace {

// TIDEMARK_DIRECT_PRESENT=0 sends every frame through Qt, for an X server that mishandles
// frames sent this way.
bool switchedOff()
{
    static const bool off = qgetenv("TIDEMARK_DIRECT_PRESENT") == "0";
    return off;
}

// Set by the first request of a frame that the server refused: the server that did so will
// again, so no window sends frames this way any more.
bool g_refused = false;

std::string describe(const xcb_generic_error_t& error)
{
    return "X error " + std::to_string(error.error_code) + " to request "
        + std::to_string(error.major_code) + "." + std::to_string(error.minor_code);
}

// A shared-memory segment, attached here and in the server.
struct Attached {
    xcb_shm_seg_t id;
    uchar* address;
    // The attach, when its answer is to be read later.
    unsigned int attach = 0;
};

// Makes a segment of `size` bytes; `checked` waits for the server's answer to the attach,
// which otherwise is read once a later request has been answered.
std::optional<Attached> attachSegment(xcb_connection_t* c, std::size_t size, bool checked)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id == -1)
        return std::nullopt;
    void* address = shmat(id, nullptr, 0);
    // Marked for removal now: it goes when the server and this process have detached.
    shmctl(id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
        return std::nullopt;
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    const xcb_void_cookie_t attach = xcb_shm_attach_checked(c, segment, uint32_t(id), 0);
    if (checked) {
        xcb_generic_error_t* error = xcb_request_check(c, attach);
        if (error) {
            std::free(error);
            shmdt(address);
            return std::nullopt;
        }
        return Attached { segment, static_cast<uchar*>(address) };
    }
    return Attached { segment, static_cast<uchar*>(address), attach.sequence };
}

// Whether the server takes shared-memory segments of this process, asked once: the extension
// may be there and still unable to attach (a server on another machine).
bool sharedMemoryWorks(xcb_connection_t* c)
{
    static const bool works = [c] {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
        if (!extension || !extension->present)
            return false;
        const std::optional<Attached> test = attachSegment(c, 4096, true);
        if (!test)
            return false;
        xcb_shm_detach(c, test->id);
        shmdt(test->address);
        return true;
    }();
    return works;
}

// The window's device pixel ratio where it is a whole number (each of the widget's pixels
// is then a square of whole device pixels, and a frame drawn scaled lands on them exactly as
// Qt's own paint does), 0 otherwise.
int wholeRatio(const QWidget* window)
{
    const qreal ratio = window->devicePixelRatioF();
    const int whole = int(std::lround(ratio));
    return whole >= 1 && std::abs(ratio - whole) < 1e-9 ? whole : 0;
}

// A region of the widget's pixels in device pixels, at a whole ratio.
QRegion devicePixels(const QRegion& region, int ratio)
{
    if (ratio == 1)
        return region;
    QRegion device;
    for (const QRect& rect : region)
        device += QRect(rect.topLeft() * ratio, rect.size() * ratio);
    return device;
}

// The widget's pixels that cover a region of device pixels, at a whole ratio.
QRegion independentPixels(const QRegion& device, int ratio)
{
    if (ratio == 1)
        return device;
    QRegion region;
    for (const QRect& rect : device) {
        const QPoint topLeft(rect.left() / ratio, rect.top() / ratio);
        const QPoint end((rect.right() + ratio) / ratio, (rect.bottom() + ratio) / ratio);
        region += QRect(topLeft, end - QPoint(1, 1));
    }
    return region;
}

// The depth of a window's pixels.
uint8_t windowDepth(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_geometry_reply_t* reply
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const uint8_t depth = reply ? reply->depth : 0;
    std::free(reply);
    return depth;
}

} // namespace

// A few shared-memory segments, each with the request that tells when the server has read
// the last frame sent from it.
struct DirectPresenter::Buffers final {
    struct Segment {
        xcb_shm_seg_t id = 0;
        uchar* address = nullptr;
        std::size_t size = 0;
        // The request whose reply says the server is done with the segment, when one is awaited.
        unsigned int fence = 0;
        bool awaited = false;
        // When it was last sent, to find the oldest.
        std::uint64_t sent = 0;
        // The checked requests sent with it since (its attach, its last frame's puts): their
        // answers are read once the fence is answered, when reading them waits for nothing.
        std::vector<unsigned int> checks;
    };

    // A frame as sent: the sequence number of its first request and its region in the window.
    struct Sent {
        unsigned int sequence;
        QRegion region;
    };

    DirectPresenter& owner;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_gcontext_t gc = 0;
    bool usable = true;
    std::vector<Segment> segments;
    std::deque<Sent> recent;
    // The first error the server answered a request of ours with.
    std::string failure;

    // Three are enough: one the server may still read, one just sent, one to draw into.
    static constexpr std::size_t most = 3;
    // Exposes come a few requests after their cause; frames further back than this are not
    // needed to tell what an expose lost.
    static constexpr std::size_t remembered = 16;

    // Hands the server's events to the buffers, while they last.
    struct Exposes final : QAbstractNativeEventFilter {
        explicit Exposes(Buffers& buffers)
            : buffers(buffers)
        {
        }
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            return buffers.exposed(type, message);
        }
        Buffers& buffers;
    };
    InstalledFilter exposes;

    Buffers(DirectPresenter& presenter, xcb_connection_t* connection)
        : owner(presenter)
        , c(connection)
        , exposes(std::make_unique<Exposes>(*this))
    {
    }

    ~Buffers()
    {
        exposes.reset();
        clear();
    }

    // What the server showed of the window and then lost (another window lay over it, or its
    // shape grew) comes back as exposes. Qt answers them from its own copy of the window,
    // which the frames sent since have passed: once a frame has gone out, the exposes are
    // answered here instead, until the widget hands painting back to Qt. What a later frame
    // drew is there already; the rest is redrawn.
    bool exposed(const QByteArray& type, void* message)
    {
        if (window == XCB_WINDOW_NONE || recent.empty())
            return false;
        const xcb_generic_event_t* event = x11::xcbEvent(type, message);
        if (!event || x11::eventCode(event) != XCB_EXPOSE)
            return false;
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        QWidget* top = owner.m_widget->window();
        // Until Qt has seen the window exposed, the exposes are its own to handle: it paints
        // the whole window then. Unless Qt paints none of it (its updates are off): then they
        // are the frames' from the first.
        if (expose->window != window || !top->windowHandle()
            || (!top->windowHandle()->isExposed() && top->updatesEnabled()))
            return false;
        QRegion lost(expose->x, expose->y, expose->width, expose->height);
        for (const Sent& frame : recent) {
            // Sequence numbers in events keep their low 16 bits: a frame sent after the
            // expose's cause is ahead of it there.
            if (int16_t(uint16_t(frame.sequence) - expose->sequence) > 0)
                lost -= frame.region;
        }
        if (!lost.isEmpty() && owner.m_onLost)
            owner.m_onLost(independentPixels(lost, wholeRatio(top))
                               .translated(-owner.m_widget->mapTo(top, QPoint(0, 0))));
        return true;
    }

    void clear()
    {
        for (Segment& segment : segments)
            drop(segment);
        segments.clear();
        recent.clear();
        if (gc != 0)
            xcb_free_gc(c, gc);
        gc = 0;
        window = XCB_WINDOW_NONE;
        if (c)
            xcb_flush(c);
    }

    void drop(Segment& segment)
    {
        if (segment.awaited)
            xcb_discard_reply(c, segment.fence);
        for (const unsigned int check : segment.checks)
            xcb_discard_reply(c, check);
        segment.checks.clear();
        // The server handles the detach after every frame sent before it; the segment itself
        // goes once both sides let it go.
        xcb_shm_detach(c, segment.id);
        shmdt(segment.address);
    }

    // Whether the server is done with the segment, asked without waiting; once it is, the
    // answers to the requests sent with it are read (that waits for nothing either).
    bool answered(Segment& segment)
    {
        if (!segment.awaited)
            return true;
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, segment.fence, &reply, &error) == 0)
            return false;
        std::free(reply);
        std::free(error);
        segment.awaited = false;
        for (const unsigned int check : std::exchange(segment.checks, {})) {
            xcb_generic_error_t* refused = xcb_request_check(c, xcb_void_cookie_t { check });
            if (refused && failure.empty())
                failure = describe(*refused);
            std::free(refused);
        }
        return true;
    }

    // Reads what the server has answered so far; false once it refused a request of ours.
    bool collect()
    {
        for (Segment& segment : segments)
            answered(segment);
        return failure.empty();
    }

    bool create(std::size_t size, Segment& segment)
    {
        const std::optional<Attached> attached = attachSegment(c, size, false);
        if (!attached)
            return false;
        segment.id = attached->id;
        segment.address = attached->address;
        segment.size = size;
        segment.awaited = false;
        segment.checks = { attached->attach };
        return true;
    }

    // A segment of at least `size` bytes that the server no longer reads. Null if none can
    // be made, or, with `busy` set, while every segment is still with the server.
    Segment* acquire(std::size_t size, bool& busy)
    {
        busy = false;
        Segment* fits = nullptr;
        Segment* idleSmall = nullptr;
        for (Segment& segment : segments) {
            if (!answered(segment))
                continue;
            if (segment.size >= size) {
                if (!fits || segment.size < fits->size)
                    fits = &segment;
            } else if (!idleSmall) {
                idleSmall = &segment;
            }
        }
        if (!failure.empty())
            return nullptr;
        if (fits)
            return fits;
        // In steps of 256 KiB: a growing shape makes a new segment now and then, not every frame.
        const std::size_t step = 256 * 1024;
        const std::size_t rounded = (size + step - 1) / step * step;
        if (idleSmall) {
            drop(*idleSmall);
            if (!create(rounded, *idleSmall)) {
                segments.erase(segments.begin() + (idleSmall - segments.data()));
                return nullptr;
            }
            return idleSmall;
        }
        if (segments.size() < most) {
            Segment segment;
            if (!create(rounded, segment))
                return nullptr;
            segments.push_back(segment);
            return &segments.back();
        }
        // Every segment is still with the server (it is far behind): the frame waits for a
        // free one, not this thread for the server.
        busy = true;
        return nullptr;
    }

    bool hasFree()
    {
        if (segments.size() < most)
            return true;
        bool free = false;
        for (Segment& segment : segments)
            free = answered(segment) || free;
        return free;
    }
};

DirectPresenter::DirectPresenter(QWidget* widget)
    : m_widget(widget)
{
    // While a frame is held back, the server's answers are looked for about once a
    // millisecond: it is behind, and the widget's next frame may be far off.
    m_retry.setTimerType(Qt::PreciseTimer);
    m_retry.setInterval(1);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { retryHeldBack(); });
}

DirectPresenter::~DirectPresenter() = default;

// Asked once per native window: a window shown again keeps its depth.
uint8_t DirectPresenter::depthOf(xcb_connection_t* c, unsigned long window)
{
    if (m_depthOf != window) {
        m_depth = windowDepth(c, xcb_window_t(window));
        m_depthOf = window;
    }
    return m_depth;
}

DirectPresenter::Buffers* DirectPresenter::ready()
{
    if (switchedOff() || g_refused) {
        if (m_buffers)
            refused({});
        return nullptr;
    }
    // What the server answered to the frames sent: a refusal counts whatever comes next.
    if (m_buffers && !m_buffers->collect()) {
        refused(m_buffers->failure);
        return nullptr;
    }
    QWidget* top = m_widget->window();
    if (wholeRatio(top) == 0 || !top->isVisible() || !top->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    // The connection is looked up once a showing, not once a frame.
    xcb_connection_t* c = m_buffers ? m_buffers->c : x11::connection();
    if (!c || !sharedMemoryWorks(c))
        return nullptr;
    if (!m_buffers)
        m_buffers = std::make_unique<Buffers>(*this, c);
    Buffers& buffers = *m_buffers;
    const auto window = xcb_window_t(top->winId());
    if (buffers.window != window) {
        buffers.clear();
        buffers.window = window;
        // The frames go out as 32-bit premultiplied pixels: only a translucent window takes them.
        const xcb_setup_t* setup = xcb_get_setup(c);
        buffers.usable
            = depthOf(c, window) == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        if (buffers.usable) {
            buffers.gc = xcb_generate_id(c);
            const uint32_t noExposures = 0;
            xcb_create_gc(c, buffers.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        }
    }
    return buffers.usable ? &buffers : nullptr;
}

bool DirectPresenter::canPresent()
{
    return ready() != nullptr;
}

bool DirectPresenter::present(const QRegion& region, const Draw& draw)
{
    if (region.isEmpty())
        return true;
    Buffers* ready = this->ready();
    if (!ready)
        return false;
    Buffers& buffers = *ready;
    xcb_connection_t* c = buffers.c;
    QWidget* top = m_widget->window();
    const auto window = buffers.window;

    // The widget's region in the window's coordinates, cut to the window, then in the
    // window's device pixels, as the server counts them.
    const int ratio = wholeRatio(top);
    const QPoint offset = m_widget->mapTo(top, QPoint(0, 0));
    const QRegion inWindow = region.translated(offset) & top->rect();
    if (inWindow.isEmpty())
        return true;
    const QRegion device = devicePixels(inWindow, ratio);
    const QRect bounds = device.boundingRect();
    const std::size_t size = std::size_t(bounds.width()) * 4 * std::size_t(bounds.height());
    bool busy = false;
    Buffers::Segment* segment = buffers.acquire(size, busy);
    if (!buffers.failure.empty()) {
        refused(buffers.failure);
        return false;
    }
    if (busy) {
        m_heldBack += inWindow.translated(-offset);
        if (!m_retry.isActive())
            m_retry.start();
        return true;
    }
    if (!segment) {
        // No shared memory to be had: this window is painted through Qt.
        handBack();
        buffers.usable = false;
        return false;
    }

    QImage target(segment->address, bounds.width(), bounds.height(), bounds.width() * 4,
        QImage::Format_ARGB32_Premultiplied);
    // A painter on it draws the widget's coordinates scaled, as Qt's own paint does.
    target.setDevicePixelRatio(ratio);
    const QRegion local = device.translated(-bounds.topLeft());
    for (const QRect& rect : local) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.x(), rect.width(), 0);
    }
    draw(target, bounds.topLeft() / ratio - offset);

    std::optional<unsigned int> first;
    for (const QRect& rect : local) {
        const xcb_void_cookie_t put
            = xcb_shm_put_image_checked(c, window, buffers.gc, uint16_t(bounds.width()),
                uint16_t(bounds.height()), int16_t(rect.x()), int16_t(rect.y()),
                uint16_t(rect.width()), uint16_t(rect.height()), int16_t(rect.x() + bounds.x()),
                int16_t(rect.y() + bounds.y()), 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->id, 0);
        segment->checks.push_back(put.sequence);
        if (!first)
            first = put.sequence;
    }
    buffers.recent.push_back({ *first, device });
    if (buffers.recent.size() > Buffers::remembered)
        buffers.recent.pop_front();
    m_drawn |= inWindow.boundingRect().translated(-offset);
    // Its answer says the server has read the segment: the frame after next may draw there.
    segment->fence = xcb_get_input_focus(c).sequence;
    segment->awaited = true;
    segment->sent = std::uint64_t(++m_frames);
    xcb_flush(c);
    return true;
}

void DirectPresenter::retryHeldBack()
{
    if (m_heldBack.isEmpty() || !m_buffers) {
        m_retry.stop();
        return;
    }
    if (!m_buffers->collect()) {
        refused(m_buffers->failure);
        return;
    }
    if (!m_buffers->hasFree())
        return;
    m_retry.stop();
    const QRegion region = std::exchange(m_heldBack, QRegion());
    if (m_onHeldBack)
        m_onHeldBack(region);
    else
        m_widget->update(region);
}

void DirectPresenter::refused(const std::string& what)
{
    if (!g_refused && !what.empty()) {
        g_refused = true;
        appLogger(logcategory::application)
            .error("The X server refused a frame sent straight to a window (" + what
                + "): windows are painted through Qt from now on");
    }
    handBack();
    m_buffers.reset();
}

void DirectPresenter::handBack()
{
    QRegion repaint = std::exchange(m_heldBack, QRegion());
    repaint += std::exchange(m_drawn, QRect());
    m_retry.stop();
    if (m_buffers)
        m_buffers->recent.clear();
    if (!repaint.isEmpty())
        m_widget->update(repaint);
}

void DirectPresenter::release()
{
    m_buffers.reset();
    m_drawn = QRect();
    m_heldBack = QRegion();
    m_retry.stop();
}

qsizetype DirectPresenter::bytes() const
{
    qsizetype total = 0;
    if (m_buffers) {
        for (const auto& segment : m_buffers->segments)
            total += qsizetype(segment.size);
    }
    return total;
}

#else

struct DirectPresenter::Buffers { };

DirectPresenter::DirectPresenter(QWidget* widget)
    : m_widget(widget)
{
}

DirectPresenter::~DirectPresenter() = default;

bool DirectPresenter::present(const QRegion& region, const Draw&)
{
    return region.isEmpty();
}

bool DirectPresenter::canPresent()
{
    return false;
}

void DirectPresenter::handBack() { }

void DirectPresenter::release() { }

qsizetype DirectPresenter::bytes() const
{
    return 0;
}

#endif

} // namespace tidemark
