#include "onboarding/views/WhatsNewWindow.hpp"

#include "onboarding/WhatsNewLayout.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/X11WindowHints.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/WindowNotifications.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>
#include <optional>

namespace tidemark {

QString whatsNewTitle()
{
    return QString::fromStdString(
        localized("WhatsNew", "whats_new_in_app_name_title %@", AppInfo::name()));
}

QSize whatsNewMinimumSize()
{
    std::optional<Screen> screen = Screen::underMouse();
    if (!screen)
        screen = Screen::primary();
    std::optional<Size> available;
    if (screen)
        available = screen->visibleFrame().size;
    const Size size = tidemark::whatsNewMinimumSize(WhatsNewLayout::height, available);
    return { int(std::floor(size.width)), int(std::floor(size.height)) };
}

WhatsNewWindow::WhatsNewWindow()
    : Window(WindowKind::normal)
{
    setWindowTitle(whatsNewTitle());
    setAccessibleName(whatsNewTitle());
    setWindowIcon(appIcon());
    closeWindowOnEscapeAndCtrlW(this);
    // No maximise button: the window keeps 5 : 4 and never fills the screen.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Its smallest size is what the work area it is shown in holds at 5 : 4 (with the frame
    // around it); a window larger than the room there comes back to that size.
    setContentFit([this](std::optional<QSize> room) {
        const Size size = tidemark::whatsNewMinimumSize(WhatsNewLayout::height,
            room ? std::optional<Size>(Size { double(room->width()), double(room->height()) })
                 : std::nullopt);
        const QSize minimum(int(std::floor(size.width)), int(std::floor(size.height)));
        setMinimumSize(minimum);
        if (!m_sized || (room && (width() > room->width() || height() > room->height()))) {
            m_sized = true;
            resize(minimum);
        }
    });
}

void WhatsNewWindow::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange
        && (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
        setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
}

void WhatsNewWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    x11::setAspectRatio(this, 5, 4);
}

void WhatsNewWindow::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    // Qt writes the size hints afresh whenever it moves or resizes the window itself.
    x11::setAspectRatio(this, 5, 4);
}

void WhatsNewWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses on the pages' controls never come here: they take them.
    if (event->button() != Qt::LeftButton) {
        Window::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves it, as it does by the title bar, snapping and all; where none
    // can, it follows the pointer.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    m_heldAt = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void WhatsNewWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_heldAt || !(event->buttons() & Qt::LeftButton)) {
        Window::mouseMoveEvent(event);
        return;
    }
    event->accept();
    move(event->globalPosition().toPoint() - *m_heldAt);
}

void WhatsNewWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_heldAt.reset();
    Window::mouseReleaseEvent(event);
}

WindowRef makeWhatsNewWindow()
{
    return makeWindow<WhatsNewWindow>();
}

} // namespace tidemark
