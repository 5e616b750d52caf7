/*
 * Reducers that apply status-item actions to the state in place. `statusItemReducer` writes each
 * case's payload into its own field and hands the `Zevovozo` case to `zevovozoReducer`, which sets
 * the nested frame or status.
 */
#include "menubar/StatusItemState.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

void zevovozoReducer(ZevovozoState& state, const ZevovozoAction& action)
{
    // Each case overwrites one field with its payload as given, with no check of its value.
    std::visit(overloaded {
                   [&](const ZevovozoAction::Frame& a) -> void { state.frame = a.frame; },
                   [&](const ZevovozoAction::Status& a) -> void { state.status = a.status; },
               },
        action);
}

void statusItemReducer(StatusItemState& state, const StatusItemAction& action)
{
    // `std::visit` needs a handler for every alternative, so `UpdateDragFrame` has one even though
    // it does nothing.
    std::visit(
        overloaded {
            [&](const StatusItemAction::Zevovozo& a) -> void {
                // The nested reducer touches only `state.zevovozo`.
                zevovozoReducer(state.zevovozo, a.action);
            },
            [&](const StatusItemAction::CountdownIsPresented& a) -> void {
                state.countdownIsPresented = a.value;
            },
            [&](const StatusItemAction::DragFrame& a) -> void { state.dragFrame = a.frame; },
            [&](const StatusItemAction::ScrollFrame& a) -> void { state.scrollFrame = a.frame; },
            [&](const StatusItemAction::ScrollBounds& a) -> void { state.scrollBounds = a.bounds; },
            [&](const StatusItemAction::UpdateDragFrame&) -> void {},
            [&](const StatusItemAction::IsPressed& a) -> void { state.isPressed = a.value; },
        },
        action);
}

} // namespace tidemark
