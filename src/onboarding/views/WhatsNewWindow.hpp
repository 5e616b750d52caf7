#pragma once

#include "platform/ui/Window.hpp"

#include <QSize>
#include <QString>

namespace tidemark {

// The what's-new window: titled "What's New in …", resizable at 5 : 4 from its smallest size
// up, never maximised or full screen.
class WhatsNewWindow final : public Window {
public:
    WhatsNewWindow();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The window's title, which its content also takes for its accessible name.
QString whatsNewTitle();

// The smallest content size on the screen the window opens on (the one under the pointer,
// else the primary one).
QSize whatsNewMinimumSize();

WindowRef makeWhatsNewWindow();

} // namespace tidemark
