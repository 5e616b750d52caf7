/*
 * Passes the settings service's window queries and commands to a window held only weakly. Once the
 * window has been destroyed, both queries answer false and both commands do nothing.
 */
#include "settings/views/SettingsWindowHandle.hpp"

namespace tidemark {

SettingsWindowHandle::SettingsWindowHandle(const WindowRef& window)
    : m_window(window)
{
}

bool SettingsWindowHandle::isVisible() const
{
    // The locked pointer keeps the window alive for the length of the call, so it cannot go away
    // between the check and the query.
    auto window = m_window.lock();
    return window && window->isVisible();
}

bool SettingsWindowHandle::isKeyWindow() const
{
    auto window = m_window.lock();
    return window && window->isKeyWindow();
}

void SettingsWindowHandle::makeKeyAndOrderFront()
{
    if (auto window = m_window.lock())
        window->makeKeyAndOrderFront();
}

void SettingsWindowHandle::orderFrontRegardless()
{
    if (auto window = m_window.lock())
        window->orderFrontRegardless();
}

} // namespace tidemark
