#pragma once

#include "platform/ui/Window.hpp"
#include "settings/SettingsService.hpp"

#include <memory>

namespace tidemark {

// The window as the settings service reaches it. It does not keep the window alive: the
// windows store owns it.
class SettingsWindowHandle final : public SettingsWindow {
public:
    explicit SettingsWindowHandle(const WindowRef& window);

    bool isVisible() const override;
    bool isKeyWindow() const override;
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;

private:
    std::weak_ptr<Window> m_window;
};

} // namespace tidemark
