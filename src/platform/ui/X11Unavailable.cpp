// The build without xcb's headers: no X11 request can be made, and every call says so as its
// own header describes (nothing done, false, none, or an empty token).

#ifndef TIDEMARK_HAVE_XCB

#include "platform/ui/X11Compositing.hpp"
#include "platform/ui/X11Connection.hpp"
#include "platform/ui/X11KeyboardFocus.hpp"
#include "platform/ui/X11PanelWatch.hpp"
#include "platform/ui/X11PointerPresses.hpp"
#include "platform/ui/X11WindowHints.hpp"
#include "platform/ui/X11WindowManagerWatch.hpp"
#include "platform/ui/X11WindowShapes.hpp"

namespace tidemark::x11 {

xcb_connection_t* connection()
{
    return nullptr;
}
bool isAvailable()
{
    return false;
}
std::uint32_t atom(xcb_connection_t*, const char*, bool)
{
    return 0;
}

bool isCompositing()
{
    return false;
}
bool wasCompositing()
{
    return false;
}
bool followCompositing(std::function<void(bool)>)
{
    return false;
}
rx::Cancellable watchCompositorHandover(std::function<void(bool)>)
{
    return {};
}
std::optional<bool> isRedirected(QWidget*)
{
    return std::nullopt;
}

rx::Cancellable watchPanels(std::function<void(const PanelNews&)>)
{
    return {};
}
std::optional<QRect> reportedWorkArea()
{
    return std::nullopt;
}

bool windowManagerRuns()
{
    return false;
}
void watchWindowManager() { }
void expectOnAllDesktops(std::uint32_t, bool) { }

void setDockWindowType(QWidget*) { }
void setTopStrut(QWidget*, std::optional<TopStrut>) { }
void dropSyncRequest(QWidget*) { }
void setInitialState(QWidget*, InitialState) { }
void setSkipTaskbar(QWidget*, bool) { }
void moveToCurrentDesktop(QWidget*) { }
void setAspectRatio(QWidget*, int, int) { }

bool setTransparentBackground(QWidget*)
{
    return false;
}
bool setInputShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}
bool setBoundingShape(QWidget*, const std::optional<std::vector<QRect>>&)
{
    return false;
}

rx::Cancellable watchPointerPresses(std::function<void(QPoint)>)
{
    return {};
}

rx::Cancellable watchKeyboardFocus(std::function<void(QWidget*)>)
{
    return {};
}
bool takeKeyboardAmongOwnWindows(QWidget*)
{
    return false;
}
bool askWindowManagerForKeyboard(QWidget*)
{
    return false;
}

} // namespace tidemark::x11

#endif
