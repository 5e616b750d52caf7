#include "entry/DataEntrySlice.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

void dataEntryReducer(DataEntryState& state, const DataEntryAction& action)
{
    std::visit(
        overloaded {
            [&](const DataEntryAction::Editing& a) -> void { state.editing = a.reminder; },
            [&](const DataEntryAction::IsEnabled& a) -> void { state.isEnabled = a.isEnabled; },
            [&](const DataEntryAction::Handled& a) -> void { state.handled = a.id; },
        },
        asVariant(action));
}

bool entryMayBeSaved(
    const std::optional<std::string>& handled, const std::optional<AnyReminder>& entry)
{
    return entry && handled != entry->id;
}

} // namespace tidemark
