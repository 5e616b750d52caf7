#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;
struct xcb_connection_t;

namespace tidemark {

// Sends a widget's frames straight to its X window through shared memory, past Qt's backing
// store.
//
// Why: Qt's xcb backing store shares one image with the X server. Before it paints over
// what it flushed last, it waits for a round trip, so that the server has read the pixels.
// A shape that follows the pointer paints over its last frame every frame, so every frame
// waited for the server to wake, answer, and wake this thread again: a fraction of a
// millisecond on a quiet machine, several on a busy one. Here each frame goes out of a
// small buffer, and a buffer is drawn into again only once the server has answered a
// request sent after it. That answer comes while the pointer moves on, so frames don't wait.
//
// It works on X11 with the shared-memory extension, for a translucent top-level window
// (32-bit pixels) at a whole device pixel ratio (1, 2, ...): frames are drawn in device
// pixels, the widget's coordinates scaled as Qt's own paint scales them. At a fractional
// ratio the edges of the widget's pixels fall inside device pixels, where a frame drawn
// region by region would leave seams. Elsewhere `present` returns false and the
// widget repaints through Qt as usual; so it does everywhere with TIDEMARK_DIRECT_PRESENT=0
// in the environment, and after the X server refused a frame (once, in the log): from then
// on every window is painted through Qt. What a frame draws must be what the widget's
// paintEvent would draw there: Qt still paints the whole window when it maps it. Once frames
// go out this way, Qt's copy of the window is behind them, so the presenter answers the
// window's exposes itself and names what the server lost for the widget to draw again,
// until the widget hands painting back to Qt.
//
// It never waits for the server: a frame that finds every buffer still with the server is
// held back, and its region is named for the widget to present again once one is free.
class DirectPresenter {
public:
    // Draws into `target`, whose top-left pixel is the widget's point `origin`; the region
    // to draw is clear (transparent) when called. The target holds device pixels and says
    // its ratio (`devicePixelRatio`): a painter on it draws in the widget's coordinates,
    // scaled. Drawing may go on in another thread as long as it is done when the callback
    // returns.
    using Draw = std::function<void(QImage& target, const QPoint& origin)>;

    explicit DirectPresenter(QWidget* widget);
    ~DirectPresenter();
    DirectPresenter(const DirectPresenter&) = delete;
    DirectPresenter& operator=(const DirectPresenter&) = delete;

    // Clears `region` (the widget's coordinates; every region here is in them, whatever the
    // ratio), draws it with `draw` and sends it to the window, or holds it back while the
    // server is behind (true either way). False, with
    // nothing drawn, where frames cannot go this way: the caller then repaints through Qt.
    bool present(const QRegion& region, const Draw& draw);
    // Whether frames can go this way now (as `present` would find), without sending one.
    bool canPresent();
    // Called with what the window lost (in the widget's coordinates) and no frame since has
    // drawn: the widget presents it again.
    void setOnLost(std::function<void(const QRegion&)> onLost) { m_onLost = std::move(onLost); }
    // Called with the region of frames held back while the server was behind, once a buffer
    // is free: the widget presents it again, as it stands then.
    void setOnHeldBack(std::function<void(const QRegion&)> onHeldBack)
    {
        m_onHeldBack = std::move(onHeldBack);
    }
    // Qt paints the widget from now on (until the next frame): what frames drew since Qt last
    // painted is repainted through Qt, whose copy is behind there, and the window's exposes
    // are Qt's to answer again.
    void handBack();
    // Lets the buffers go (the window hid); the next frame makes new ones.
    void release();
    // Shared memory held between frames.
    qsizetype bytes() const;
    // Frames sent so far.
    int frames() const { return m_frames; }

private:
    struct Buffers;
    // The buffers, made ready for the widget's window; null where frames cannot go this way.
    Buffers* ready();
    std::uint8_t depthOf(xcb_connection_t* c, unsigned long window);
    // The server refused a request of ours: frames go through Qt from now on.
    void refused(const std::string& what);
    // Once a buffer is free, names what was held back.
    void retryHeldBack();

    QWidget* m_widget;
    std::function<void(const QRegion&)> m_onLost;
    std::function<void(const QRegion&)> m_onHeldBack;
    std::unique_ptr<Buffers> m_buffers;
    // What frames drew since Qt last painted (the widget's coordinates), as one rectangle.
    QRect m_drawn;
    // Frames held back while the server was behind, and the check for a free buffer.
    QRegion m_heldBack;
    QTimer m_retry;
    unsigned long m_depthOf = 0;
    std::uint8_t m_depth = 0;
    int m_frames = 0;
};

} // namespace tidemark
