#pragma once

#include "core/Action.hpp"
#include "reminders/Reminder.hpp"

#include <optional>
#include <string>
#include <variant>

namespace tidemark {

// The reminder the user is entering now, and the switch of the general settings pane.
// `editing` keeps the last entry after it was saved or dismissed; `handled` tells a saved
// or let-go entry from one still open.
struct DataEntryState {
    std::optional<AnyReminder> editing;
    bool isEnabled = true;
    // The id of the entry saved or let go last. Both cards (the pull's and the scroll's)
    // keep to one rule with it: an entry is created at most once, and one let go is never
    // created afterwards (see entryMayBeSaved).
    std::optional<std::string> handled;

    bool operator==(const DataEntryState&) const = default;
};

struct DataEntryActionCases {
    struct Editing {
        std::optional<AnyReminder> reminder;
        bool operator==(const Editing&) const = default;
    };
    struct IsEnabled {
        bool isEnabled;
        bool operator==(const IsEnabled&) const = default;
    };
    // The entry of this id was saved or let go.
    struct Handled {
        std::string id;
        bool operator==(const Handled&) const = default;
    };
    using Variant = std::variant<Editing, IsEnabled, Handled>;
};

struct DataEntryAction : ActionOf<DataEntryActionCases> {
    using ActionOf::ActionOf;
};

// Each case replaces its field; none clears `editing`.
void dataEntryReducer(DataEntryState& state, const DataEntryAction& action);

// Whether saving `entry` creates it, given the id of the entry saved or let go last: an
// entry is saved once, so a second save in the same turn (Return and the save shortcut)
// creates nothing, and neither does a save after the entry was let go. No entry: nothing to
// save. A card saves by marking the entry handled first, then creating it; it lets an entry
// go by marking it alone; and a card dismissed by anything else saves what it holds, which
// this rule turns into nothing when the entry was handled already.
bool entryMayBeSaved(
    const std::optional<std::string>& handled, const std::optional<AnyReminder>& entry);

} // namespace tidemark
