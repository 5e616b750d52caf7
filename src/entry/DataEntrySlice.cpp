/*
 * Reduces data-entry actions into the slice and answers questions about the entry being edited.
 * The reducer visits the action's variant and writes only the fields its case names. The query
 * functions compare the slice's id marks (`awaitedSave`, `made`, `shown`, `failure`) with
 * `editing`'s id, so a mark left by another entry reads as false or null.
 */
#include "entry/DataEntrySlice.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

void dataEntryReducer(DataEntryState& state, const DataEntryAction& action)
{
    std::visit(
        overloaded {
            [&](const DataEntryAction::Editing& a) -> void { state.editing = a.reminder; },
            [&](const DataEntryAction::IsEnabled& a) -> void { state.isEnabled = a.isEnabled; },
            [&](const DataEntryAction::Handled& a) -> void {
                state.handled = a.id;
                // Let go, or saved anew: no answer to wait for, nothing failed any more.
                if (state.awaitedSave == a.id)
                    state.awaitedSave.reset();
                if (state.failure && state.failure->id == a.id)
                    state.failure.reset();
            },
            [&](const DataEntryAction::SaveSubmitted& a) -> void {
                state.awaitedSave = a.id;
                state.failure.reset();
            },
            [&](const DataEntryAction::SaveAnswered& a) -> void {
                // A wait ends only for an answer that names the awaited id, or for one that names
                // no ids at all. With nothing awaited, any answer changes nothing.
                if (!state.awaitedSave || (a.ids && !a.ids->contains(*state.awaitedSave)))
                    return;
                if (!a.failure)
                    state.made = *state.awaitedSave;
                else if (a.cardShowsEntry)
                    state.failure = DataEntryFailure { *state.awaitedSave, *a.failure };
                state.awaitedSave.reset();
            },
        },
        asVariant(action));
}

bool entryMayBeSaved(const std::optional<std::string>& handled,
    const std::optional<AnyReminder>& entry, bool saveFailed)
{
    // An empty `handled` never equals an id, so a fresh entry may be saved. With handled "a" and
    // entry "a", it is false unless the save failed.
    return entry && (handled != entry->id || saveFailed);
}

bool entryMayBeSaved(const DataEntryState& state)
{
    return entryMayBeSaved(state.handled, state.editing, entrySaveFailure(state) != nullptr);
}

bool entryAwaitsSave(const DataEntryState& state)
{
    return state.editing && state.awaitedSave == state.editing->id;
}

bool entrySaveMade(const DataEntryState& state)
{
    return state.editing && state.made == state.editing->id;
}

bool entryWasShown(const DataEntryState& state)
{
    return state.editing && state.shown == state.editing->id;
}

const Error* entrySaveFailure(const DataEntryState& state)
{
    if (!state.editing || !state.failure || state.failure->id != state.editing->id)
        return nullptr;
    return &state.failure->error;
}

} // namespace tidemark
