#pragma once

// For test programs that talk to the X server beside Qt (tidemark_use_xcb) and link Qt Gui;
// the support library itself does not.

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tidemark::test {

// Sends the window an expose of `rect`, as the server does when it has lost what the window
// showed there (with a compositing manager it keeps it, so the test makes one up).
inline void sendExpose(QWidget& window, const QRect& rect)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_expose_event_t expose {};
    expose.response_type = XCB_EXPOSE;
    expose.window = xcb_window_t(window.winId());
    expose.x = uint16_t(rect.x());
    expose.y = uint16_t(rect.y());
    expose.width = uint16_t(rect.width());
    expose.height = uint16_t(rect.height());
    xcb_send_event(
        c, 0, expose.window, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
    xcb_flush(c);
}

// Waits for the server's answer to a request: every event it sent before, an expose owed to
// a window just mapped included, is on its way to Qt by then.
inline void syncWithServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Counts the exposes the server sends a window and lets them pass. Filters installed later
// see events first: made after another, it sees them before that one.
class ExposeCounter final : public QAbstractNativeEventFilter {
public:
    explicit ExposeCounter(QWidget& window)
        : m_window(xcb_window_t(window.winId()))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ExposeCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    ExposeCounter(const ExposeCounter&) = delete;
    ExposeCounter& operator=(const ExposeCounter&) = delete;

    int count = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_EXPOSE
            && reinterpret_cast<xcb_expose_event_t*>(event)->window == m_window)
            ++count;
        return false;
    }

private:
    xcb_window_t m_window;
};

} // namespace tidemark::test
