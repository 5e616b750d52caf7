#include "app/shell/PendingWindows.hpp"

#include "core/state/AppState.hpp"
#include "platform/ui/Screen.hpp"

namespace tidemark {

namespace {

// The screen under the pointer, else the primary one.
std::optional<Rect> targetScreenFrame()
{
    std::optional<Screen> screen = Screen::underMouse();
    if (!screen)
        screen = Screen::primary();
    if (!screen)
        return std::nullopt;
    return screen->frame();
}

void coverScreenUnderMouse(const WindowRef& window)
{
    if (const std::optional<Rect> frame = targetScreenFrame())
        window->setFrame(*frame);
}

} // namespace

void YoyoDragBackWindowState::reduce(const YoyoDragBackWindowAction& action)
{
    if (!window)
        return;
    if (const auto* presented = caseOf<YoyoDragBackWindowAction::IsPresented>(action)) {
        if (presented->value) {
            coverScreenUnderMouse(window);
            window->orderFrontRegardless();
        } else {
            window->close();
        }
    } else {
        coverScreenUnderMouse(window);
    }
}

void YoyoDragFrontWindowState::reduce(const YoyoDragFrontWindowAction& action)
{
    if (!window)
        return;
    if (action.isPresented) {
        coverScreenUnderMouse(window);
        window->makeKeyAndOrderFront();
    } else {
        window->close();
    }
}

} // namespace tidemark
