#include "app/shell/PendingWindows.hpp"

#include "core/state/AppState.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "entry/views/YoyoDragWindows.hpp"
#include "platform/ui/Screen.hpp"

namespace tidemark {

namespace {

// The screen that holds `point`, else the one under the pointer, else the primary one.
std::optional<Rect> targetScreenFrame(std::optional<Point> point)
{
    std::optional<Screen> screen = point ? Screen::at(*point) : std::nullopt;
    if (!screen)
        screen = Screen::underMouse();
    if (!screen)
        screen = Screen::primary();
    if (!screen)
        return std::nullopt;
    return screen->frame();
}

void coverScreen(const WindowRef& window, std::optional<Point> point)
{
    if (const std::optional<Rect> frame = targetScreenFrame(point);
        frame && *frame != window->frame())
        window->setFrame(*frame);
}

} // namespace

void YoyoDragBackWindowState::reduce(const YoyoDragBackWindowAction& action)
{
    if (!window)
        return;
    YoyoBackWidget* view = yoyoBackView(window);
    if (const auto* presented = caseOf<YoyoDragBackWindowAction::IsPresented>(action)) {
        // Shown where the pull's begin placed it: a move onto another screen places it anew.
        // Hidden, not closed: a close would take the native window down with it, which the
        // next pull would make again.
        // Presented, a window standing by draws from here; hidden, it is let go of standing
        // by once it no longer shows.
        if (presented->value) {
            if (view)
                view->setStandingBy(false);
            window->orderFrontRegardless();
        } else {
            window->orderOut();
            if (view)
                view->setStandingBy(false);
        }
    } else if (caseOf<YoyoDragBackWindowAction::StandBy>(action)) {
        if (window->isVisible())
            return;
        if (view)
            view->setStandingBy(true);
        window->orderFrontRegardless();
    } else if (const auto* prepare
        = caseOf<YoyoDragBackWindowAction::PreparePresentation>(action)) {
        coverScreen(window, prepare->point);
    }
}

void YoyoDragFrontWindowState::reduce(const YoyoDragFrontWindowAction& action)
{
    if (!window)
        return;
    if (action.isPresented)
        window->makeKeyAndOrderFront();
    else
        window->orderOut();
}

} // namespace tidemark
