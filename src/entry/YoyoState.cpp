/*
 * Reduces the overlay's actions into `YoyoState` and steps a pull's release through none, pulled
 * and animatingOut. The semaphore counts animate-outs still owed. Each ending path lowers it once
 * and never below 0: an animate-out's end, a release's end, or a begin that finds the last release
 * still animating out. `yoyoReducer` only routes each case to the drag or scroll reducer.
 */
#include "entry/YoyoState.hpp"

#include "core/Overloaded.hpp"

#include <limits>

namespace tidemark {

void raiseSemaphore(YoyoDragState& state)
{
    // The check holds the count at the maximum instead of overflowing, which is undefined
    // behaviour for a signed integer.
    if (state.semaphore < std::numeric_limits<std::int64_t>::max())
        ++state.semaphore;
}

namespace {

void lowerSemaphore(YoyoDragState& state)
{
    if (state.semaphore > 0)
        --state.semaphore;
}

} // namespace

bool yoyoReleasePhase(YoyoDragState& state, DragGesturePhase phase, bool withoutChange)
{
    switch (phase) {
    case DragGesturePhase::begin: {
        // A begin ends the old release itself, so that release's late ReleaseDidEnd finds no
        // animatingOut and does not lower the semaphore again.
        const bool endsLast = state.release == YoyoRelease::animatingOut;
        if (endsLast)
            lowerSemaphore(state);
        state.release = YoyoRelease::none;
        return endsLast;
    }
    case DragGesturePhase::changed:
        state.release = YoyoRelease::pulled;
        return false;
    case DragGesturePhase::ended:
        if (!withoutChange && state.release == YoyoRelease::pulled)
            state.release = YoyoRelease::animatingOut;
        return false;
    }
    // Reached only for a value outside the enum's three cases.
    return false;
}

void yoyoDragReducer(YoyoDragState& state, const YoyoDragAction& action)
{
    std::visit(overloaded {
                   [&](const YoyoDragAction::BlobOpacity& a) -> void {
                       state.blobOpacity = a.blobOpacity;
                   },
                   [&](const YoyoDragAction::IsPresented& a) -> void {
                       state.isPresented = a.isPresented;
                       // With release cleared, a later ReleaseDidEnd finds nothing to end and
                       // leaves the semaphore as it is.
                       if (a.isPresented)
                           state.release = YoyoRelease::none;
                   },
                   [&](const YoyoDragAction::AnimateOutDidEnd&) -> void { lowerSemaphore(state); },
                   [&](const YoyoDragAction::ReleaseDidEnd&) -> void {
                       if (state.release != YoyoRelease::animatingOut)
                           return;
                       state.release = YoyoRelease::none;
                       lowerSemaphore(state);
                   },
               },
        asVariant(action));
}

void yoyoScrollReducer(YoyoScrollState& state, const YoyoScrollAction& action)
{
    std::visit(overloaded {
                   [&](const YoyoScrollAction::IsPresented& a) -> void {
                       state.isPresented = a.isPresented;
                   },
                   [&](const YoyoScrollAction::DataEntryIsPresented& a) -> void {
                       state.dataEntryIsPresented = a.dataEntryIsPresented;
                   },
               },
        asVariant(action));
}

void yoyoReducer(YoyoState& state, const YoyoAction& action)
{
    std::visit(
        overloaded {
            [&](const YoyoAction::Drag& a) -> void { yoyoDragReducer(state.drag, a.action); },
            [&](const YoyoAction::Scroll& a) -> void { yoyoScrollReducer(state.scroll, a.action); },
        },
        asVariant(action));
}

} // namespace tidemark
