/*
 * Turns what happens to the menu-bar icon into ordered lists of actions for its store. A status
 * change yields an optional automatic removal, an optional popover presentation and the status
 * itself. A drag sample yields a phase and a value, each kept only when the same filters the drag
 * slice uses let it through. Neither function changes the state; the caller dispatches the
 * returned actions in order.
 */
#include "menubar/StatusItemConnectingView.hpp"

namespace tidemark {

std::vector<StatusItemConnectingView::Action> statusItemStatusActions(
    const StatusItemConnectingView::State& state, ZevovozoStatus status, Date now,
    const Calendar& calendar)
{
    using Action = StatusItemConnectingView::Action;
    std::vector<Action> actions;
    // At most three actions: the removal, the presentation and the status.
    actions.reserve(3);
    switch (status) {
    case ZevovozoStatus::selected: {
        const auto& removal = state.automaticRemindersRemoval;
        // `remindersToRemove` is only asked whether anything is due; the action itself carries the
        // stored items and date, not the due subset.
        if (removal.isEnabled
            && !remindersToRemove(removal.items, removal.date, now, calendar).empty()) {
            actions.emplace_back(Action::AutomaticRemindersRemoval {
                AutomaticRemindersRemovalAction::Remove { removal.items, removal.date } });
        }
        // The popover opens after the removal, so the list it shows already lacks the completed
        // reminders.
        actions.emplace_back(Action::PopoverIsPresented { true });
        break;
    }
    case ZevovozoStatus::idle:
    case ZevovozoStatus::dragging:
        actions.emplace_back(Action::PopoverIsPresented { false });
        break;
    // Hovering and a long hold leave the popover as it is.
    case ZevovozoStatus::hovering:
    case ZevovozoStatus::longHold:
        break;
    }
    // Appended in every case, so the list is never empty.
    actions.emplace_back(Action::ZevovozoStatus { status });
    return actions;
}

std::vector<StatusItemConnectingView::Action> statusItemDragActions(
    const StatusItemConnectingView::State& state, DragGesturePhase phase,
    const AnyDragGestureValue& value)
{
    using Action = StatusItemConnectingView::Action;
    // The same filters the drag's own slice keeps, over what the icon sees of it.
    DragGestureState drag;
    // The state's optional phase and value are copied into a `DragGestureState`, so that
    // `shouldDispatchPhase` and `shouldDispatchValue` can be reused unchanged.
    drag.phase = state.dragGestureStatus;
    drag.value = state.dragGestureValue;
    drag.pointPerInterval = state.pointPerInterval;

    std::vector<Action> actions;
    actions.reserve(2);
    // When both pass, the phase comes before the value.
    if (shouldDispatchPhase(drag, phase))
        actions.emplace_back(Action::DragGestureStatus { phase });
    if (shouldDispatchValue(drag, value))
        actions.emplace_back(Action::DragGestureValue { value });
    return actions;
}

} // namespace tidemark
