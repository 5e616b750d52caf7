#pragma once

#include "platform/ui/Window.hpp"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace tidemark {

// The what's-new window: titled "What's New in …", resizable at 5 : 4 from its smallest size
// up, never maximised or full screen, and moved by a drag anywhere on its background (wherever
// no control takes the press), as by its title bar.
class WhatsNewWindow final : public Window {
public:
    WhatsNewWindow();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the pointer holds the window, from its frame's corner, while it follows the
    // pointer itself (no window manager to move it).
    std::optional<QPoint> m_heldAt;
    // Given its first size.
    bool m_sized = false;
};

// The window's title, which its content also takes for its accessible name.
QString whatsNewTitle();

// The smallest content size on the screen the window opens on (the one under the pointer,
// else the primary one).
QSize whatsNewMinimumSize();

WindowRef makeWhatsNewWindow();

} // namespace tidemark
