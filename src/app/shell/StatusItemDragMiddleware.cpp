#include "app/shell/StatusItemDragMiddleware.hpp"

#include "core/Action.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"

namespace tidemark {

namespace {

// `rect` (on screen) in the coordinates of `target`, whose content starts at its origin.
Rect into(const Rect& rect, const Window& target)
{
    const Point origin = target.contentRect().origin;
    return rect.offsetBy(-origin.x, -origin.y);
}

// The button's window: the status bar's strip. None without an item or a button.
QWidget* buttonWindow(const MenuBarExtraState& extra)
{
    StatusBarButton* button = extra.item ? extra.item->button() : nullptr;
    return button ? button->window() : nullptr;
}

rx::Publisher<AppAction> answer(std::optional<AppAction> action)
{
    if (!action)
        return rx::Empty<AppAction>();
    return rx::Just<AppAction>(std::move(*action));
}

std::optional<AppAction> dragFrameAction(const AppState& state, const AppWindowsState& windows)
{
    const std::optional<Rect> frame = statusItemDragFrame(state, windows);
    if (!frame)
        return std::nullopt;
    return actions::viewAction(ViewAction::StatusItem { StatusItemAction::DragFrame { *frame } });
}

// The pull's source on screen (the popover row's frame when the drag began there, else the
// icon's frame): where the pull begins. None without the windows it is measured in.
std::optional<Rect> dragSourceOnScreen(const AppState& state, const AppWindowsState& windows)
{
    if (const std::optional<Rect>& local = state.dragGesture.localFrame) {
        if (!windows.popover || !windows.popover->window)
            return std::nullopt;
        return windows.popover->window->convertRectToScreen(*local);
    }
    if (!buttonWindow(windows.dragDropMenuBarExtra))
        return std::nullopt;
    // The icon reports its frame on screen itself.
    return state.view.statusItem.zevovozo.frame;
}

// Whether the back window, shown or about to be, still covers the screen that holds `point`.
bool covers(const AppWindowsState& windows, Point point)
{
    if (!windows.yoyoDragBack || !windows.yoyoDragBack->window)
        return true;
    const std::optional<Screen> screen = Screen::at(point);
    return !screen || screen->frame() == windows.yoyoDragBack->window->frame();
}

} // namespace

std::optional<Rect> statusItemDragFrame(const AppState& state, const AppWindowsState& windows)
{
    if (!windows.yoyoDragBack || !windows.yoyoDragBack->window)
        return std::nullopt;
    const std::optional<Rect> source = dragSourceOnScreen(state, windows);
    if (!source)
        return std::nullopt;
    return into(*source, *windows.yoyoDragBack->window);
}

std::optional<Rect> statusItemScrollFrame(const AppState& state, const AppWindowsState& windows)
{
    if (!windows.yoyoScroll || !windows.yoyoScroll->window)
        return std::nullopt;
    StatusBarButton* button
        = windows.scrollMenuBarExtra.item ? windows.scrollMenuBarExtra.item->button() : nullptr;
    if (!button || !button->window())
        return std::nullopt;
    // The extra reports its bounds on screen.
    return into(state.view.statusItem.scrollBounds, *windows.yoyoScroll->window);
}

AppStore::Middleware makeStatusItemDragMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (const auto* phase = caseAt<AppAction::DragGesture, DragGestureAction::Phase>(action);
            phase && phase->phase == DragGesturePhase::begin) {
            // Copied first: the windows store's work may dispatch into the main store.
            const AppState copy = state;
            const std::optional<Rect> source = dragSourceOnScreen(copy, windowsStore->state());
            windowsStore->dispatch(
                AppWindowsAction::YoyoDragBack { YoyoDragBackWindowAction::PreparePresentation {
                    source ? std::optional<Point>(source->center()) : std::nullopt } });
            return answer(dragFrameAction(copy, windowsStore->state()));
        }
        // The pointer reached another screen mid-pull: the overlays move onto it, and the
        // icon is measured again in their new coordinates, so the blob still runs from it
        // to the pointer.
        if (const auto* value = caseAt<AppAction::DragGesture, DragGestureAction::Value>(action);
            value && state.dragGesture.phase && *state.dragGesture.phase != DragGesturePhase::ended
            && !covers(windowsStore->state(), value->value.location)) {
            const AppState copy = state;
            windowsStore->dispatch(AppWindowsAction::YoyoDragBack {
                YoyoDragBackWindowAction::PreparePresentation { value->value.location } });
            return answer(dragFrameAction(copy, windowsStore->state()));
        }
        if (caseAt<AppAction::View, ViewAction::StatusItem, StatusItemAction::UpdateDragFrame>(
                action)
            || caseAt<AppAction::View, ViewAction::Popover, PopoverAction::LaunchedAsLoginItem>(
                action))
            return answer(dragFrameAction(state, windowsStore->state()));
        const auto* scroll = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Scroll,
            YoyoScrollAction::IsPresented>(action);
        const auto* bounds
            = caseAt<AppAction::View, ViewAction::StatusItem, StatusItemAction::ScrollBounds>(
                action);
        // Measured as soon as the extra says where it is, so the first scroll already finds
        // the frame that opens the window. The window is placed around the item first (a
        // presentation has placed it already): the frame is measured into the window.
        if ((scroll && scroll->isPresented) || bounds) {
            const AppState copy = state;
            if (bounds)
                windowsStore->dispatch(AppWindowsAction::YoyoScroll {
                    YoyoScrollWindowAction::PreparePresentation { bounds->bounds } });
            const std::optional<Rect> frame = statusItemScrollFrame(copy, windowsStore->state());
            if (!frame)
                return rx::Empty<AppAction>();
            return answer(actions::viewAction(
                ViewAction::StatusItem { StatusItemAction::ScrollFrame { *frame } }));
        }
        return rx::Empty<AppAction>();
    };
}

} // namespace tidemark
